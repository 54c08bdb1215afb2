import { ChevronDown, ChevronRight, Ellipsis, Folder, Pin, Star } from 'lucide-react';
import { formatCount, t, tCount } from '../../i18n';
import { bucketInfo, categoryInfo } from '../../i18n/tables';
import { toggled } from '../../lib/collections';
import { Button, ColorDot, dragSource, HUES, IconButton, openMenu, useDropTarget } from '../../ui';
import { moveGroup } from '../actions/categories';
import { dropOnGroup, takesDrop } from '../actions/choices';
import { markLinesHandled } from '../actions/marks';
import { setLayout, useLayout } from '../layout';
import { lineOf } from '../listing';
import { chosenColor, groupMenu } from '../menus/groupMenu';
import { PINNED_RANK, rankOf, type GroupHead, type GroupTopic } from '../model/groups';
import { useMailbox } from '../state';

function describe(topic: GroupTopic): { label: string; hint?: string; color: string } {
  switch (topic.kind) {
    case 'category':
      return categoryInfo(topic.category);
    case 'bucket':
      return bucketInfo(topic.bucket);
    case 'folder':
      return {
        label: topic.folder.name,
        hint: topic.folder.description ?? undefined,
        color: topic.folder.important ? HUES.orange : HUES.indigo,
      };
    case 'starred':
      return { label: t('mark.starred'), color: HUES.amber };
    case 'answered':
      return { label: t('inbox.replied'), color: HUES.green };
    default:
      return { label: t('stale.title'), hint: t('stale.hint'), color: HUES.gray };
  }
}

export function GroupHeader({ head }: { head: GroupHead }) {
  const { group, depth, folded } = head;
  const { key, topic } = group;
  const { groupColors, groupPins, foldedGroups } = useLayout();
  const arrangeable = useMailbox(({ view }) => view.kind === 'bucket' && view.bucket === 'filed');
  const takesMail = topic.kind === 'folder' || topic.kind === 'category';
  const drop = useDropTarget({
    'application/x-plivet-group': arrangeable && ((moved) => moveGroup(moved, head)),
    'application/x-plivet-uid': takesMail && {
      takes: (rowKey) => {
        const line = lineOf(rowKey);
        return !!line && takesDrop(line, group);
      },
      drop: (rowKey) => {
        const line = lineOf(rowKey);
        if (line) void dropOnGroup(line, group);
      },
    },
  });

  const { label, hint, color: defaultColor } = describe(topic);
  const color = chosenColor(group, groupColors) ?? defaultColor;
  const Icon = topic.kind === 'folder' ? Folder : topic.kind === 'starred' ? Star : null;
  const Chevron = folded ? ChevronRight : ChevronDown;

  return (
    <div
      className="group-head"
      style={{ paddingLeft: depth * 16 }}
      onContextMenu={(event) => openMenu(event, groupMenu(head, arrangeable))}
      {...(arrangeable && dragSource('application/x-plivet-group', key))}
      {...drop}
    >
      <button
        type="button"
        className="pv-row pv-grow"
        title={hint}
        aria-expanded={!folded}
        onClick={() => setLayout('foldedGroups', toggled(foldedGroups, key))}
      >
        <Chevron size={14} />
        {Icon ? <Icon size={14} fill={color} stroke="rgb(22 26 33 / 25%)" /> : <ColorDot color={color} />}
        <strong className="pv-ellipsis">{label}</strong>
        <span className="pv-hint">{formatCount(group.total)}</span>
        {arrangeable && rankOf(group, groupPins) === PINNED_RANK && <Pin size={12} aria-label={t('folders.pinned')} />}
      </button>
      {topic.kind === 'stale' ? (
        <Button small variant="link" onClick={() => markLinesHandled(group.lines)}>
          {t('stale.allHandled')}
        </Button>
      ) : group.unread > 0 ? (
        <span className="group-unread">{tCount('unread.count', group.unread)}</span>
      ) : (
        group.total === 0 && <span className="pv-hint">{t('category.dropHere')}</span>
      )}
      <IconButton
        small
        icon={Ellipsis}
        label={t('group.actions', { name: label })}
        aria-haspopup="menu"
        onClick={(event) => openMenu(event, groupMenu(head, arrangeable))}
      />
    </div>
  );
}
