import { Ellipsis, MessagesSquare, RefreshCw, RotateCcw, Rows3, Search, Sparkles, SquarePen, X } from 'lucide-react';
import { formatCount, t } from '../i18n';
import { Button, Form, IconButton, openMenu, TextInput, type MenuItems } from '../ui';
import { searchServer, setQuery } from './actions/navigation';
import { resortAll, runPass } from './actions/passes';
import { writeNewMail } from './actions/writing';
import { setLayout, useLayout } from './layout';
import { unsortedCount } from './listing';
import { prepareSearch } from './model/search';
import { SEARCH_FIELD_ID } from './shortcuts';
import { mailbox, useMailbox } from './state';

function SearchField() {
  const query = useMailbox((state) => state.query);
  return (
    <Form className="search" role="search" onSubmit={searchServer}>
      <Search size={15} />
      <TextInput
        id={SEARCH_FIELD_ID}
        aria-label={t('search.placeholder')}
        placeholder={t('search.placeholder')}
        title={t('search.serverHint')}
        autoComplete="off"
        value={query}
        onChange={setQuery}
        onFocus={() => prepareSearch(mailbox().rows)}
        onKeyDown={(event) => {
          if (event.key !== 'Escape') return;
          setQuery('');
          event.currentTarget.blur();
        }}
      />
      {query && <IconButton small icon={X} label={t('search.clear')} onClick={() => setQuery('')} />}
    </Form>
  );
}

function moreActions(passRunning: boolean): MenuItems {
  const { compact, threads } = useLayout.getState();
  return [
    { label: t('thread.toggle'), icon: MessagesSquare, checked: threads, run: () => setLayout('threads', !threads) },
    { label: t('list.compact'), icon: Rows3, checked: compact, run: () => setLayout('compact', !compact) },
    'separator',
    { label: t('inbox.resortAll'), icon: RotateCcw, disabled: passRunning, run: resortAll },
  ];
}

export function Toolbar() {
  const running = useMailbox(({ pass }) => pass !== null);
  const unsorted = useMailbox(unsortedCount);
  return (
    <header className="mailbox-toolbar">
      {/* Shown only where a narrow window hides the sidebar, and its button, while a mail is open. */}
      <IconButton className="toolbar-new-mail" icon={SquarePen} label={t('compose.new')} onClick={writeNewMail} />
      <SearchField />
      <Button icon={RefreshCw} disabled={running} title={t('inbox.checkHint')} onClick={() => runPass('check')}>
        {t('inbox.sync')}
      </Button>
      <Button
        variant={unsorted > 0 ? 'primary' : 'secondary'}
        icon={Sparkles}
        disabled={running}
        title={t('inbox.triageHint')}
        onClick={() => runPass('triage')}
      >
        {unsorted > 0 ? t('inbox.triageN', { n: formatCount(unsorted) }) : t('inbox.triage')}
      </Button>
      <IconButton
        icon={Ellipsis}
        label={t('inbox.moreActions')}
        aria-haspopup="menu"
        onClick={(event) => openMenu(event, moreActions(running))}
      />
    </header>
  );
}
