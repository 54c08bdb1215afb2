import clsx from 'clsx';
import { Inbox, Plus } from 'lucide-react';
import { useEffect } from 'react';
import { t } from '../i18n';
import { ReadingPane } from '../reader/ReadingPane';
import { showView } from '../shell/state';
import { Button, EmptyState, ErrorLine, Loading } from '../ui';
import { MailList } from './list/MailList';
import { selectedLine, useDerived } from './listing';
import { Notices } from './Notices';
import { ScheduledPanel } from './ScheduledPanel';
import { handleShortcut } from './shortcuts';
import { MailboxSidebar } from './sidebar/MailboxSidebar';
import { useMailbox } from './state';
import { Tiles } from './Tiles';
import { Toolbar } from './Toolbar';
import './mailbox.css';

function NoAccount() {
  const error = useMailbox((state) => state.error);
  return (
    <EmptyState icon={Inbox} title={t('inbox.noAccount')} text={t('inbox.noAccountHint')}>
      <Button variant="primary" icon={Plus} onClick={() => showView('accounts')}>
        {t('inbox.addAccount')}
      </Button>
      <ErrorLine error={error} />
    </EmptyState>
  );
}

function Mailbox() {
  const kind = useMailbox(({ view }) => view.kind);
  return (
    <>
      <MailboxSidebar />
      <div className="mailbox-main">
        <Toolbar />
        {(kind === 'bucket' || kind === 'unread') && <Tiles />}
        <Notices />
        <div className="mailbox-panes">
          {kind === 'scheduled' ? (
            <ScheduledPanel />
          ) : (
            <>
              <MailList />
              <ReadingPane />
            </>
          )}
        </div>
      </div>
    </>
  );
}

/** Stays mounted behind the other views, so that passes, countdowns and the scroll position carry on. */
export function InboxScreen({ active }: { active: boolean }) {
  const accounts = useMailbox((state) => state.accounts);
  const reading = useDerived(
    (state, layout) => !!(selectedLine(state, layout) ?? state.reply) || state.markedKeys.length > 1,
  );

  useEffect(() => {
    if (!active) return;
    window.addEventListener('keydown', handleShortcut);
    return () => window.removeEventListener('keydown', handleShortcut);
  }, [active]);

  return (
    <div className={clsx('mailbox', reading && 'is-reading')} inert={!active}>
      {accounts === null ? <Loading /> : accounts.length === 0 ? <NoAccount /> : <Mailbox />}
    </div>
  );
}
