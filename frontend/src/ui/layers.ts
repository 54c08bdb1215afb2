import { useEffect, useState } from 'react';
import { useLatest } from './hooks';

// Dialogs and menus stack up: Escape goes to the top one, and shortcuts of the page beneath wait.
const layers: { current: () => void }[] = [];

function onKeyDown(event: KeyboardEvent) {
  if (event.key !== 'Escape' || event.defaultPrevented) return;
  event.preventDefault();
  layers.at(-1)?.current();
}

export const hasOpenLayer = () => layers.length > 0;

/** The focused element, with the caret when it is an editable text, whose caret a focus given back would lose. */
function focusPlace() {
  const element = document.activeElement;
  const selection = getSelection();
  const editable = element instanceof HTMLElement && element.isContentEditable && !!selection?.rangeCount;
  return { element, caret: editable ? selection.getRangeAt(0).cloneRange() : null };
}

function giveFocusBack({ element, caret }: ReturnType<typeof focusPlace>) {
  if (!(element instanceof HTMLElement) || document.activeElement !== document.body) return;
  element.focus({ preventScroll: true });
  if (caret && element.contains(caret.startContainer)) {
    const selection = getSelection()!;
    selection.removeAllRanges();
    selection.addRange(caret);
  }
}

export function useLayer(onEscape: () => void) {
  const layer = useLatest(onEscape);
  // Taken as the layer is first drawn, since a field of it that takes the focus as it mounts does so before any
  // effect; unless that element went as the layer came, as the item of a menu that opens it.
  const [drawnOver] = useState(focusPlace);
  useEffect(() => {
    const opener = drawnOver.element?.isConnected ? drawnOver : focusPlace();
    layers.push(layer);
    document.addEventListener('keydown', onKeyDown);
    return () => {
      layers.splice(layers.indexOf(layer), 1);
      if (layers.length === 0) document.removeEventListener('keydown', onKeyDown);
      giveFocusBack(opener);
    };
  }, [layer]);
}

export const isTextField = (target: EventTarget | null) =>
  target instanceof HTMLElement &&
  (target.isContentEditable || target.matches('textarea, select, input:not([type=checkbox], [type=radio])'));
