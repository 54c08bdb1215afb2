import { useEffect } from 'react';
import { useLatest } from './hooks';

// Dialogs and menus stack up: Escape goes to the top one, and shortcuts of the page beneath wait.
const layers: { current: () => void }[] = [];

function onKeyDown(event: KeyboardEvent) {
  if (event.key !== 'Escape' || event.defaultPrevented) return;
  event.preventDefault();
  layers.at(-1)?.current();
}

export const hasOpenLayer = () => layers.length > 0;

export function useLayer(onEscape: () => void) {
  const layer = useLatest(onEscape);
  useEffect(() => {
    const opener = document.activeElement;
    layers.push(layer);
    document.addEventListener('keydown', onKeyDown);
    return () => {
      layers.splice(layers.indexOf(layer), 1);
      if (layers.length === 0) document.removeEventListener('keydown', onKeyDown);
      if (opener instanceof HTMLElement && document.activeElement === document.body)
        opener.focus({ preventScroll: true });
    };
  }, [layer]);
}

export const isTextField = (target: EventTarget | null) =>
  target instanceof HTMLElement &&
  (target.isContentEditable || target.matches('textarea, select, input:not([type=checkbox], [type=radio])'));
