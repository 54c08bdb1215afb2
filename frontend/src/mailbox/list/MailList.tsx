import { useVirtualizer } from '@tanstack/react-virtual';
import { useCallback, useEffect, useMemo, useRef } from 'react';
import { t } from '../../i18n';
import { useLayout } from '../layout';
import { listing, selectedLine, useDerived } from '../listing';
import { isLine, type ListItem } from '../model/groups';
import { rowKey } from '../model/mail';
import { useMailbox } from '../state';
import { viewTitle } from '../viewTitle';
import { EmptyList } from './EmptyList';
import { GroupHeader } from './GroupHeader';
import { ListHeader } from './ListHeader';
import { MailLine } from './MailLine';
import './list.css';

const HEIGHTS = { head: 38, compact: 58, roomy: 82 };

const placesOfHeads = (items: ListItem[]) =>
  items.reduce((places, item, i) => (isLine(item) ? places : `${places} ${i}`), '');

/** Draws only the items in view, so a list of thousands costs what a dozen do. */
function Items({ items }: { items: ListItem[] }) {
  const scroller = useRef<HTMLDivElement>(null);
  const compact = useLayout((layout) => layout.compact);
  const selected = useDerived(selectedLine);
  const selectedKey = useMailbox((state) => state.selectedKey);
  const markedKeys = useMailbox((state) => state.markedKeys);
  const query = useMailbox((state) => state.query);

  const heads = useMemo(() => placesOfHeads(items), [items]);
  const virtualizer = useVirtualizer({
    count: items.length,
    overscan: 6,
    getScrollElement: () => scroller.current,
    estimateSize: (index) => HEIGHTS[isLine(items[index]!) ? (compact ? 'compact' : 'roomy') : 'head'],
    // A new function makes the virtualizer lay all the items out again, which only a change of heights calls for.
    getItemKey: useCallback((index: number) => index, [heads, compact]),
  });

  useEffect(() => {
    if (virtualizer.scrollOffset) scroller.current?.scrollTo(0, 0);
  }, [query]);
  useEffect(() => {
    const index = selected ? items.indexOf(selected) : -1;
    if (index < 0) return;
    // Scrolling needs the page laid out, which the next frame does anyway.
    const frame = requestAnimationFrame(() => virtualizer.scrollToIndex(index));
    return () => cancelAnimationFrame(frame);
  }, [selectedKey]);

  return (
    <div ref={scroller} className="list-scroller">
      <ul style={{ height: virtualizer.getTotalSize() }} aria-label={t('list.mails')}>
        {virtualizer.getVirtualItems().map(({ index, start, size }) => {
          const item = items[index]!;
          const key = isLine(item) ? rowKey(item.lead) : item.group.key;
          return (
            <li key={key} style={{ top: start, height: size }}>
              {isLine(item) ? (
                <MailLine
                  line={item}
                  compact={compact}
                  selected={markedKeys.length > 0 ? markedKeys.includes(key) : item === selected}
                />
              ) : (
                <GroupHeader head={item} />
              )}
            </li>
          );
        })}
      </ul>
    </div>
  );
}

export function MailList() {
  const { items } = useDerived(listing);
  const view = useMailbox((state) => state.view);
  const accountId = useMailbox((state) => state.accountId);
  return (
    <section className="list" aria-label={viewTitle(view)}>
      <ListHeader />
      {items.length === 0 ? <EmptyList /> : <Items key={accountId + JSON.stringify(view)} items={items} />}
    </section>
  );
}
