import {
  ArchiveRestore,
  Bot,
  Check,
  Copy,
  FolderInput,
  FolderMinus,
  FolderPlus,
  FolderSymlink,
  Forward,
  Mail,
  MailOpen,
  MessageSquareText,
  PenLine,
  Reply,
  RotateCcw,
  Shapes,
  Sparkles,
  Tag,
  Trash2,
  Undo2,
  UserCheck,
  WandSparkles,
} from 'lucide-react';
import type { MailRow } from '../../bridge';
import { t, tCount } from '../../i18n';
import { bucketInfo, BUCKETS, CATEGORIES, categoryInfo } from '../../i18n/tables';
import { announce } from '../../lib/pageEvents';
import { copyText, notify, type MenuItems } from '../../ui';
import { fileInNewFolder } from '../actions/categories';
import {
  chooseBucket,
  chooseCategory,
  fileInFolder,
  resetChoice,
  senderBucket,
  setSenderRule,
} from '../actions/choices';
import { markLinesHandled, markLinesRead, toggleHandled, toggleSeen } from '../actions/marks';
import { binOf, fileOnServer, restoreToInbox, suggestionFor, trashLines } from '../actions/moves';
import { clearMarked, startReply } from '../actions/navigation';
import { allowsReply, forwardMail, isDraftIn, resumeDraft } from '../actions/writing';
import { markedLines } from '../listing';
import { bucketOf, displayCategory } from '../model/buckets';
import { hasChoice } from '../model/choices';
import { folderOutline } from '../model/groups';
import type { Line } from '../model/lines';
import { displayName, INBOX, isInboxRow } from '../model/mail';
import { moveTargets } from '../model/serverFolders';
import { isRemote, mailbox, roleOf } from '../state';

export const bucketItems = (line: Line): MenuItems =>
  BUCKETS.map((bucket) => ({
    label: bucketInfo(bucket).label,
    color: bucketInfo(bucket).color,
    checked: bucket === bucketOf(line.lead),
    run: () => chooseBucket(line, bucket),
  }));

const replyItems = (line: Line): MenuItems => [
  { label: t('reply.withAi'), icon: Sparkles, run: () => startReply(line, 'ai') },
  { label: t('reply.withBrief'), icon: MessageSquareText, run: () => startReply(line, 'instruct') },
  { label: t('reply.writeMyself'), icon: Reply, hint: 'R', run: () => startReply(line, 'manual') },
];

const labelItems = (line: Line): MenuItems =>
  CATEGORIES.map((category) => ({
    label: categoryInfo(category).label,
    color: categoryInfo(category).color,
    checked: category === displayCategory(line.lead),
    run: () => chooseCategory(line, category),
  }));

function localFolderItems(line: Line): MenuItems {
  const { lead } = line;
  return [
    ...folderOutline(mailbox().folders).map(({ folder, depth }) => ({
      label: folder.name,
      color: folder.color ?? 'var(--line-strong)',
      depth,
      checked: folder.id === lead.folder_id,
      run: () => fileInFolder(line, folder.id),
    })),
    'separator',
    { label: t('menu.newFolder'), icon: FolderPlus, run: () => fileInNewFolder(line) },
    isInboxRow(lead)
      ? !!lead.choice.folder_id && { label: t('menu.unfile'), icon: FolderMinus, run: () => fileInFolder(line, null) }
      : { label: t('menu.backToInbox'), icon: Undo2, run: () => fileInFolder(line, null) },
  ];
}

function senderItems(row: MailRow): MenuItems {
  const current = senderBucket(row);
  return [
    { title: row.email.from.email },
    ...BUCKETS.map((bucket) => ({
      label: bucketInfo(bucket).label,
      color: bucketInfo(bucket).color,
      checked: bucket === current,
      run: () => setSenderRule(row, bucket),
    })),
    'separator',
    current && { label: t('menu.ruleRemove'), icon: RotateCcw, run: () => setSenderRule(row, null) },
  ];
}

/** Names the folder by its whole path, or by its own name alone where a row's narrow actions show it. */
export function suggestionLabel({ name, path }: { name: string; path: string | null }, { ownNameOnly = false } = {}) {
  const shown = ownNameOnly ? name.split(' / ').at(-1)! : name;
  return t('filing.fileIn', { name: shown }) + (path ? '' : ` (${t('filing.new')})`);
}

const createRuleFrom = (row: MailRow) => import('../../rules/RuleFromMailDialog').then(({ askRule }) => askRule(row));

/** What only an inbox mail can be given. */
function sortingItems(line: Line): MenuItems {
  const { lead } = line;
  const suggestion = suggestionFor(line);
  const serverFolders = moveTargets(mailbox().serverFolders[lead.email.account_id] ?? []).map(({ folder, name }) => ({
    label: name,
    run: () => fileOnServer(line, folder),
  }));
  return [
    {
      label: t(lead.replied ? 'handled.undo' : 'handled.mark'),
      icon: Check,
      hint: 'D',
      run: () => toggleHandled(line),
    },
    suggestion && {
      label: suggestionLabel(suggestion),
      icon: FolderInput,
      hint: 'E',
      run: () => fileOnServer(line, suggestion),
    },
    serverFolders.length > 0 && { label: t('menu.moveToServer'), icon: FolderSymlink, submenu: serverFolders },
    { label: t('menu.label'), icon: Tag, submenu: labelItems(line) },
    { label: t('menu.createRule'), icon: WandSparkles, run: () => createRuleFrom(lead) },
    hasChoice(lead) && { label: t('menu.reset'), icon: RotateCcw, run: () => resetChoice(line) },
  ];
}

function askAssistant({ email, uid, folder = INBOX }: MailRow) {
  const { account_id, subject, from } = email;
  announce('plivet:ask-assistant', {
    account_id,
    uid,
    folder,
    subject,
    from: displayName(from),
    from_email: from.email,
  });
}

const copyAddress = ({ email }: MailRow) => copyText(email.from.email, () => notify(t('menu.addressCopied')));

export function mailMenu(line: Line): MenuItems {
  const { lead } = line;
  const { view } = mailbox();
  const role = roleOf(view);
  const bin = binOf(view, lead);
  const sortable = isInboxRow(lead) && !isRemote(view);
  return [
    ...(sortable ? [{ title: t('menu.moveTo') }, ...bucketItems(line)] : []),
    bin && {
      label: t(bin === 'trash' ? 'bins.restore' : 'bins.notSpam'),
      icon: ArchiveRestore,
      run: () => restoreToInbox(line, bin),
    },
    isDraftIn(view, lead) && { label: t('compose.resume'), icon: PenLine, run: () => resumeDraft(lead) },
    'separator',
    ...(allowsReply(view) ? replyItems(line) : []),
    { label: t('compose.forward'), icon: Forward, hint: 'F', run: () => forwardMail(lead) },
    'separator',
    ...(sortable ? sortingItems(line) : []),
    allowsReply(view) && { label: t('menu.fileIn'), icon: Shapes, submenu: localFolderItems(line) },
    !isRemote(view) && { label: t('menu.always'), icon: UserCheck, submenu: senderItems(lead) },
    'separator',
    {
      label: t(line.unread ? 'menu.markRead' : 'menu.markUnread'),
      icon: line.unread ? MailOpen : Mail,
      hint: 'U',
      run: () => toggleSeen(line),
    },
    { label: t('menu.askAssistant'), icon: Bot, run: () => askAssistant(lead) },
    { label: t('menu.copyAddress'), icon: Copy, run: () => copyAddress(lead) },
    role !== 'trash' && { label: t('filing.trash'), icon: Trash2, danger: true, run: () => trashLines([line]) },
  ];
}

/** What can be done to the multiple selection. */
export function bulkActions() {
  const { view } = mailbox();
  const action = (label: string, icon: typeof Check, run: (lines: Line[]) => unknown) => ({
    label,
    icon,
    run() {
      const lines = markedLines();
      clearMarked();
      run(lines);
    },
  });
  return [
    action(t('bulk.read'), MailOpen, markLinesRead),
    !isRemote(view) && action(t('handled.mark'), Check, markLinesHandled),
    roleOf(view) !== 'trash' && action(t('bulk.trash'), Trash2, trashLines),
  ].filter((entry) => !!entry);
}

export const bulkMenu = (): MenuItems => [
  { title: tCount('bulk.count', mailbox().markedKeys.length) },
  ...bulkActions(),
];
