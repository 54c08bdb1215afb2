import clsx from 'clsx';
import { Check, ChevronRight, type LucideIcon } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { create } from 'zustand';
import { ColorDot } from './feedback';
import { useOnUnmount } from './hooks';
import { useLayer } from './layers';

interface MenuEntry {
  label: string;
  icon?: LucideIcon;
  /** A dot drawn in place of the icon. */
  color?: string;
  hint?: string;
  checked?: boolean;
  disabled?: boolean;
  danger?: boolean;
  depth?: number;
  run?: () => unknown;
  submenu?: MenuItems;
}

type MenuItem = MenuEntry | { title: string } | 'separator';

/** Falsy items are left out, and so are the separators that this leaves stranded. */
export type MenuItems = (MenuItem | false | null | undefined)[];

/** Where a panel wants its top left corner, and where its far edges go when that leaves no room. */
interface Anchor {
  x: number;
  y: number;
  flippedX: number;
  flippedY: number;
}

const WINDOW_MARGIN = 8;
const SUBMENU_CLOSE_MS = 180;

const useMenu = create<{ items: MenuItems; anchor: Anchor } | null>(() => null);
const closeMenu = () => useMenu.setState(null, true);

/** Opens at the pointer for a right click, else under the clicked element. */
export function openMenu(event: MouseEvent, items: MenuItems) {
  event.preventDefault();
  event.stopPropagation();
  const { clientX, clientY } = event;
  const box = event.currentTarget.getBoundingClientRect();
  const anchor =
    event.type === 'contextmenu'
      ? { x: clientX, y: clientY, flippedX: clientX, flippedY: clientY }
      : { x: box.left, y: box.bottom + 4, flippedX: box.right, flippedY: box.top - 4 };
  useMenu.setState({ items, anchor }, true);
}

function tidy(items: MenuItems): MenuItem[] {
  const kept = items
    .filter((item) => !!item)
    .filter((item, i, all) => item !== 'separator' || (i > 0 && all[i - 1] !== 'separator'));
  return kept.at(-1) === 'separator' ? kept.slice(0, -1) : kept;
}

function fit(wanted: number, flipped: number, size: number, room: number) {
  const last = room - WINDOW_MARGIN - size;
  const start = wanted > last && flipped - size >= WINDOW_MARGIN ? flipped - size : wanted;
  return `${Math.max(WINDOW_MARGIN, Math.min(start, last))}px`;
}

function moveFocus(panel: HTMLElement, key: string) {
  const entries = [...panel.querySelectorAll<HTMLElement>('button:enabled')];
  const current = entries.indexOf(document.activeElement as HTMLElement);
  const next = { ArrowDown: current + 1, ArrowUp: Math.max(current, 0) - 1, Home: 0, End: -1 }[key];
  if (next !== undefined) entries.at(next % entries.length)?.focus();
  return next !== undefined;
}

interface PanelProps {
  items: MenuItems;
  anchor: Anchor;
  takeFocus: boolean;
  onLeave?: () => void;
  onPointerEnter?: () => void;
}

function Panel({ items, anchor, takeFocus, onLeave, onPointerEnter }: PanelProps) {
  const panel = useRef<HTMLDivElement>(null);
  const closing = useRef<ReturnType<typeof setTimeout>>(undefined);
  const [submenu, setSubmenu] = useState<(PanelProps & { opener: HTMLElement; index: number }) | null>(null);
  const keepSubmenu = () => clearTimeout(closing.current);
  useOnUnmount(keepSubmenu);

  useLayoutEffect(() => {
    const element = panel.current!;
    element.style.left = fit(anchor.x, anchor.flippedX, element.offsetWidth, window.innerWidth);
    element.style.top = fit(anchor.y, anchor.flippedY, element.offsetHeight, window.innerHeight);
  }, [anchor]);

  // After the menu's layer has noted where the focus came from.
  useEffect(() => {
    if (takeFocus)
      queueMicrotask(() => panel.current && (onLeave ? moveFocus(panel.current, 'Home') : panel.current.focus()));
  }, [anchor, takeFocus]);

  function reveal(entry: MenuEntry, index: number, opener: HTMLElement, takeFocus: boolean) {
    keepSubmenu();
    const box = opener.getBoundingClientRect();
    const anchor = { x: box.right, y: box.top - 5, flippedX: box.left, flippedY: Infinity };
    setSubmenu(entry.submenu ? { items: entry.submenu, anchor, takeFocus, opener, index } : null);
  }

  // The pointer may cross a neighbour on its way into the open submenu.
  function hover(entry: MenuEntry, index: number, element: HTMLElement) {
    keepSubmenu();
    element.focus({ preventScroll: true });
    if (!submenu) reveal(entry, index, element, false);
    else if (submenu.index !== index)
      closing.current = setTimeout(() => reveal(entry, index, element, false), SUBMENU_CLOSE_MS);
  }

  function activate(entry: MenuEntry, index: number, element: HTMLElement) {
    if (entry.submenu) return reveal(entry, index, element, true);
    closeMenu();
    entry.run?.();
  }

  function onKeyDown(event: KeyboardEvent) {
    if (event.key === 'ArrowLeft') onLeave?.();
    else if (event.key === 'Tab') closeMenu();
    else if (moveFocus(panel.current!, event.key)) event.preventDefault();
  }

  return (
    <>
      <div
        ref={panel}
        className="pv-menu"
        role="menu"
        tabIndex={-1}
        onKeyDown={onKeyDown}
        onPointerEnter={onPointerEnter}
      >
        {tidy(items).map((item, index) => {
          if (item === 'separator') return <hr key={index} />;
          if ('title' in item)
            return (
              <div key={index} className="pv-menu-title pv-ellipsis">
                {item.title}
              </div>
            );
          return (
            <button
              key={index}
              type="button"
              className={clsx(item.danger && 'is-danger')}
              style={item.depth ? { paddingLeft: 8 + item.depth * 14 } : undefined}
              role={item.checked === undefined ? 'menuitem' : 'menuitemradio'}
              aria-label={item.label}
              aria-checked={item.checked}
              aria-haspopup={item.submenu && 'menu'}
              aria-expanded={item.submenu && submenu?.index === index}
              disabled={item.disabled}
              onPointerEnter={(event) => hover(item, index, event.currentTarget)}
              onClick={(event) => activate(item, index, event.currentTarget)}
              onKeyDown={(event) => event.key === 'ArrowRight' && reveal(item, index, event.currentTarget, true)}
            >
              <span className="pv-menu-icon">
                {item.color ? <ColorDot color={item.color} /> : item.icon && <item.icon size={15} />}
              </span>
              <span className="pv-grow pv-ellipsis">{item.label}</span>
              {item.hint && <span className="pv-hint">{item.hint}</span>}
              {item.checked && <Check size={15} />}
              {item.submenu && <ChevronRight size={15} />}
            </button>
          );
        })}
      </div>
      {submenu && (
        <Panel
          key={submenu.index}
          items={submenu.items}
          anchor={submenu.anchor}
          takeFocus={submenu.takeFocus}
          onPointerEnter={keepSubmenu}
          onLeave={() => {
            submenu.opener.focus();
            setSubmenu(null);
          }}
        />
      )}
    </>
  );
}

function OpenMenu({ items, anchor }: Pick<PanelProps, 'items' | 'anchor'>) {
  useLayer(closeMenu);
  useEffect(() => {
    const listeners = new AbortController();
    for (const event of ['resize', 'blur']) window.addEventListener(event, closeMenu, { signal: listeners.signal });
    return () => listeners.abort();
  }, []);

  // A sheet under the menu catches outside clicks and scrolling, even over a mail's frame.
  return (
    <>
      <div className="pv-menu-sheet" onPointerDown={closeMenu} onWheel={closeMenu} />
      <Panel items={items} anchor={anchor} takeFocus />
    </>
  );
}

export function ContextMenu() {
  const menu = useMenu();
  return menu && <OpenMenu {...menu} />;
}
