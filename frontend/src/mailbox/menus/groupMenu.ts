import { FolderPlus, MailOpen, Pencil, Pin, PinOff, Trash2 } from 'lucide-react';
import { t } from '../../i18n';
import { HUES, type MenuItems } from '../../ui';
import {
  editCategory,
  moveGroup,
  newCategory,
  peersOf,
  removeCategory,
  setGroupColor,
  togglePin,
} from '../actions/categories';
import { markLinesRead } from '../actions/marks';
import { useLayout, type Layout } from '../layout';
import { flattenGroups, isLine, PINNED_RANK, rankOf, type Group, type GroupHead } from '../model/groups';
import { colorMenu, reorderItems } from './commonItems';

const COLORS = {
  red: HUES.red,
  coral: '#fb7185',
  orange: HUES.orange,
  amber: HUES.amber,
  yellow: '#eab308',
  sand: '#d6b98c',
  brown: '#92400e',
  lime: HUES.lime,
  green: HUES.green,
  emerald: '#059669',
  mint: '#6ee7b7',
  teal: HUES.teal,
  cyan: HUES.cyan,
  sky: '#38bdf8',
  blue: HUES.blue,
  navy: '#1f2a6b',
  indigo: HUES.indigo,
  violet: HUES.violet,
  purple: '#9333ea',
  fuchsia: '#c026d3',
  pink: HUES.pink,
  rose: '#f9a8d4',
  slate: HUES.slate,
  black: '#161a21',
  white: '#ffffff',
};

/** The colour that the user gave the group, if any. */
export const chosenColor = ({ key, topic }: Group, colors: Layout['groupColors']) =>
  (topic.kind === 'folder' ? topic.folder.color : null) ?? colors[key] ?? null;

function arrangementItems(head: GroupHead): MenuItems {
  const { group } = head;
  const { groupPins, groupColors } = useLayout.getState();
  const rank = rankOf(group, groupPins);
  const pinned = rank === PINNED_RANK;
  return [
    rank < PINNED_RANK
      ? { label: t('group.alwaysPinned'), icon: Pin, disabled: true }
      : {
          label: t(pinned ? 'folders.unpin' : 'folders.pin'),
          icon: pinned ? PinOff : Pin,
          run: () => togglePin(group),
        },
    ...reorderItems(peersOf(head), group, (neighbour) => moveGroup(group.key, head, neighbour.key)),
    colorMenu(COLORS, chosenColor(group, groupColors), (color) => setGroupColor(group, color)),
  ];
}

export function groupMenu(head: GroupHead, arrangeable: boolean): MenuItems {
  const { topic } = head.group;
  const folder = topic.kind === 'folder' && topic.folder;
  // The mail of its subfolders too, which its head counts.
  const lines = flattenGroups([head.group], []).filter(isLine);
  return [
    {
      label: t('bulk.allRead'),
      icon: MailOpen,
      disabled: !lines.some(({ unread }) => unread),
      run: () => markLinesRead(lines),
    },
    'separator',
    ...(arrangeable ? arrangementItems(head) : []),
    'separator',
    folder && { label: t('category.rename'), icon: Pencil, run: () => editCategory(folder) },
    folder && { label: t('category.newSub'), icon: FolderPlus, run: () => newCategory(folder) },
    folder &&
      !folder.important && {
        label: t('category.remove'),
        icon: Trash2,
        danger: true,
        run: () => removeCategory(folder),
      },
  ];
}
