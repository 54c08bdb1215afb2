import { hasOpenLayer, isTextField } from '../ui';
import { toggleHandled, toggleSeen } from './actions/marks';
import { fileOnServer, suggestionFor, trashLines } from './actions/moves';
import { clearMarked, openNeighbour, startReply } from './actions/navigation';
import { runPass } from './actions/passes';
import { allowsReply, forwardMail, writeNewMail } from './actions/writing';
import { markedLines, selectedLine } from './listing';
import type { Line } from './model/lines';
import { isRemote, mailbox } from './state';

export const SEARCH_FIELD_ID = 'mailbox-search';

const focusSearch = () => document.getElementById(SEARCH_FIELD_ID)?.focus();
const check = () => runPass('check');
const inSortedInbox = () => !isRemote(mailbox().view);

// Not while a reply is open: a key meant for its field, locked for a moment, must not file or trash the mail.
const onSelected = (action: (line: Line) => unknown) => () => {
  const line = selectedLine();
  if (line && !mailbox().reply && mailbox().markedKeys.length < 2) action(line);
};

function trashSelection() {
  if (!inSortedInbox()) return;
  if (mailbox().markedKeys.length > 1) void trashLines(markedLines());
  else onSelected((line) => trashLines([line]))();
}

/** Declines when nothing is marked, leaving Escape to whatever else is shown. */
const unmarkAll = () => mailbox().markedKeys.length > 0 && (clearMarked(), true);

/** An action that answers false did not take the key. */
const SHORTCUTS: Record<string, () => unknown> = {
  f5: check,
  'ctrl+r': check,
  'ctrl+f': focusSearch,
  '/': focusSearch,
  'ctrl+n': writeNewMail,
  j: () => openNeighbour(1),
  arrowdown: () => openNeighbour(1),
  k: () => openNeighbour(-1),
  arrowup: () => openNeighbour(-1),
  escape: unmarkAll,
  delete: trashSelection,
  r: onSelected((line) => allowsReply(mailbox().view) && startReply(line, 'manual')),
  f: onSelected((line) => forwardMail(line.lead)),
  u: onSelected(toggleSeen),
  d: onSelected((line) => inSortedInbox() && toggleHandled(line)),
  e: onSelected((line) => {
    const suggestion = suggestionFor(line);
    if (suggestion) void fileOnServer(line, suggestion);
  }),
};

/**
 * Shift makes another key of a letter or a named key, as Shift+Delete or Shift+Down, which the mailbox leaves alone.
 * Where it only types a character, as "/" on many keyboards, the character counts.
 */
const shifted = ({ shiftKey, key }: KeyboardEvent) =>
  shiftKey && key !== 'F5' && (key.length > 1 || key.toLowerCase() !== key.toUpperCase());

export function handleShortcut(event: KeyboardEvent) {
  if (event.defaultPrevented || event.altKey || shifted(event) || hasOpenLayer() || isTextField(event.target)) return;
  const action = SHORTCUTS[(event.ctrlKey || event.metaKey ? 'ctrl+' : '') + event.key.toLowerCase()];
  if (action && action() !== false) event.preventDefault();
}
