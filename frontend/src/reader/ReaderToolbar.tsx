import { ArchiveRestore, ArrowRightLeft, Check, Ellipsis, Flag, FolderInput, Star, Trash2, X } from 'lucide-react';
import { t } from '../i18n';
import { toggleFlag, toggleHandled, toggleStar } from '../mailbox/actions/marks';
import { binOf, fileOnServer, restoreToInbox, suggestionFor, trashLines } from '../mailbox/actions/moves';
import { selectLine } from '../mailbox/actions/navigation';
import { bucketItems, mailMenu, suggestionLabel } from '../mailbox/menus/mailMenu';
import type { Line } from '../mailbox/model/lines';
import { isInboxRow } from '../mailbox/model/mail';
import { isRemote, roleOf, useMailbox } from '../mailbox/state';
import { Button, IconButton, openMenu } from '../ui';
import { ReminderControl } from './ReminderControl';

export function ReaderToolbar({ line }: { line: Line }) {
  const { lead } = line;
  const view = useMailbox((state) => state.view);
  const suggestion = useMailbox((state) => suggestionFor(line, state));
  const role = roleOf(view);
  const bin = useMailbox((state) => binOf(state.view, lead));

  return (
    <div className="reader-toolbar" role="toolbar" aria-label={t('reader.actions')}>
      {isInboxRow(lead) && !isRemote(view) && (
        <>
          <Button
            small
            variant="quiet"
            className="reader-handled"
            icon={Check}
            aria-pressed={lead.replied}
            title={t(lead.replied ? 'handled.undo' : 'handled.mark')}
            onClick={() => toggleHandled(line)}
          >
            <span>{t(lead.replied ? 'handled.state' : 'handled.short')}</span>
          </Button>
          <IconButton
            icon={ArrowRightLeft}
            label={t('menu.moveTo')}
            aria-haspopup="menu"
            onClick={(event) => openMenu(event, [{ title: t('menu.moveTo') }, ...bucketItems(line)])}
          />
          {suggestion && (
            <IconButton
              icon={FolderInput}
              label={suggestionLabel(suggestion)}
              onClick={() => fileOnServer(line, suggestion)}
            />
          )}
        </>
      )}
      {bin && (
        <Button small variant="quiet" icon={ArchiveRestore} onClick={() => restoreToInbox(line, bin)}>
          {t(bin === 'trash' ? 'bins.restore' : 'bins.notSpam')}
        </Button>
      )}
      {role !== 'trash' && <IconButton icon={Trash2} label={t('filing.trash')} onClick={() => trashLines([line])} />}
      <span className="pv-grow" />
      {isInboxRow(lead) && <ReminderControl row={lead} />}
      <IconButton
        className="reader-star"
        icon={Star}
        label={t(lead.starred ? 'mark.unstar' : 'mark.star')}
        pressed={lead.starred}
        onClick={() => toggleStar(lead)}
      />
      <IconButton
        className="reader-flag"
        icon={Flag}
        label={t(lead.flagged ? 'mark.unflag' : 'mark.flag')}
        pressed={lead.flagged}
        onClick={() => toggleFlag(lead)}
      />
      <IconButton
        icon={Ellipsis}
        label={t('reader.more')}
        aria-haspopup="menu"
        onClick={(event) => openMenu(event, mailMenu(line))}
      />
      <IconButton icon={X} label={t('reader.close')} onClick={() => selectLine(undefined)} />
    </div>
  );
}
