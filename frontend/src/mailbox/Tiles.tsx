import { Archive, ArrowLeft, ArrowRight, Eye, MailWarning, MessageCircleReply, RotateCcw, Mail } from 'lucide-react';
import { memo } from 'react';
import { formatCount, t, tCount, useLanguage } from '../i18n';
import { bucketInfo } from '../i18n/tables';
import { movedTo, sum } from '../lib/collections';
import { dragSource, HUES, openMenu, tint, useDropTarget, type MenuItems } from '../ui';
import { openView } from './actions/navigation';
import { DEFAULT_TILES, setLayout, useLayout, type TileId } from './layout';
import { bucketLines, useDerived } from './listing';
import { countUnread, UNREAD_BUCKETS } from './model/lines';
import { useMailbox } from './state';

export const TILE_ICONS = { answer: MessageCircleReply, check: Eye, filed: Archive, spam: MailWarning, unread: Mail };

const moveTile = (id: TileId, target: TileId) =>
  setLayout('tileOrder', movedTo(useLayout.getState().tileOrder, id, target));

function tileMenu(id: TileId): MenuItems {
  const { tileOrder } = useLayout.getState();
  const [left, right] = [-1, 1].map((step) => tileOrder[tileOrder.indexOf(id) + step]);
  return [
    { label: t('tiles.left'), icon: ArrowLeft, disabled: !left, run: () => moveTile(id, left!) },
    { label: t('tiles.right'), icon: ArrowRight, disabled: !right, run: () => moveTile(id, right!) },
    { label: t('tiles.reset'), icon: RotateCcw, run: () => setLayout('tileOrder', DEFAULT_TILES) },
  ];
}

// Memoised: a mail marked seen changes the numbers of two tiles at most.
const Tile = memo(function Tile({ id, total, unread }: { id: TileId; total: number; unread: number }) {
  useLanguage();
  const current = useMailbox(
    ({ view }) => (view.kind === 'bucket' || view.kind === 'unread') && (view.bucket ?? 'unread') === id,
  );
  const drop = useDropTarget({ 'application/x-plivet-tile': (moved) => moveTile(moved as TileId, id) });
  const bucket = id === 'unread' ? null : id;
  const { label, hint, color } = bucket
    ? bucketInfo(bucket)
    : { label: t('unread.title'), hint: t('unread.hint'), color: HUES.blue };
  const Icon = TILE_ICONS[id];

  return (
    <div
      className="tile"
      style={tint(color)}
      data-current={current}
      onContextMenu={(event) => openMenu(event, tileMenu(id))}
      {...dragSource('application/x-plivet-tile', id)}
      {...drop}
    >
      <button
        type="button"
        className="tile-main"
        title={hint}
        aria-current={current}
        onClick={() => openView(bucket ? { kind: 'bucket', bucket } : { kind: 'unread' })}
      >
        <Icon size={15} />
        <span className="pv-ellipsis">{label}</span>
      </button>
      <span className="tile-total">{formatCount(total)}</span>
      {bucket && unread > 0 ? (
        <button
          type="button"
          className="tile-note"
          title={t('unread.badgeHint')}
          onClick={() => openView({ kind: 'unread', bucket })}
        >
          {tCount('unread.count', unread)}
        </button>
      ) : (
        <span className="tile-note">{t(unread > 0 ? 'unread.sub' : 'inbox.allRead')}</span>
      )}
    </div>
  );
});

export function Tiles() {
  const order = useLayout(({ tileOrder }) => tileOrder);
  const buckets = useDerived(bucketLines);
  return (
    <nav className="tiles" aria-label={t('tiles.title')}>
      {order.map((id) => {
        const counted = id === 'unread' ? UNREAD_BUCKETS : [id];
        const unread = sum(counted, (bucket) => countUnread(buckets[bucket]));
        return <Tile key={id} id={id} total={id === 'unread' ? unread : buckets[id].length} unread={unread} />;
      })}
    </nav>
  );
}
