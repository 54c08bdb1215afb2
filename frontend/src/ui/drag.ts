import { useState, type DragEvent } from 'react';

type DragType = `application/x-plivet-${'uid' | 'group' | 'tile' | 'account'}`;

// The browser lets a drop target read what is dragged only once it is dropped. What a drag begun in the page
// carries is kept here meanwhile, so that a target can refuse it as the pointer comes over.
let dragged: { type: DragType; value: string } | undefined;

/** The props of an element that can be dragged. */
export const dragSource = (type: DragType, value: string) => ({
  draggable: true,
  onDragStart(event: DragEvent) {
    event.stopPropagation();
    event.dataTransfer.setData(type, value);
    event.dataTransfer.effectAllowed = 'move';
    dragged = { type, value };
  },
  onDragEnd() {
    dragged = undefined;
  },
});

type Drop = (value: string) => unknown;

/** Takes every value of its type, or only those that `takes` accepts, so that a drop that would do nothing is refused. */
type DropHandler = false | Drop | { takes: (value: string) => boolean; drop: Drop };

type DropHandlers = { [Type in DragType]?: DropHandler } & {
  Files?: (files: File[]) => unknown;
};

type Accepted = { type: 'Files' } | { type: DragType; drop: Drop };

const dropFor = (handler: DropHandler | undefined, value: string | undefined) =>
  !handler || typeof handler === 'function'
    ? handler || undefined
    : value !== undefined && handler.takes(value)
      ? handler.drop
      : undefined;

/** The props of an element that takes drops of the given types. It carries `data-drop` while one hovers over it. */
export function useDropTarget(handlers: DropHandlers) {
  const [hovered, setHovered] = useState(false);
  const types = (event: DragEvent) => event.dataTransfer.types as (keyof DropHandlers)[];

  function accepted(event: DragEvent, valueOf: (type: DragType) => string | undefined): Accepted | undefined {
    for (const type of types(event)) {
      if (type === 'Files') {
        if (handlers.Files) return { type };
        continue;
      }
      const drop = dropFor(handlers[type], valueOf(type));
      if (drop) return { type, drop };
    }
    return undefined;
  }

  function accept(event: DragEvent) {
    if (accepted(event, (type) => (dragged?.type === type ? dragged.value : undefined))) {
      event.preventDefault();
      setHovered(true);
    } else if (types(event).some((type) => type in handlers)) {
      // The page around lets anything fall, so that a file dropped beside a target does not open in its place.
      event.dataTransfer.dropEffect = 'none';
    }
  }

  return {
    'data-drop': hovered || undefined,
    // WebKit refuses the drop when the pointer's last move entered an element that did not accept it.
    onDragEnter: accept,
    onDragOver: accept,
    onDragLeave(event: DragEvent) {
      if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setHovered(false);
    },
    onDrop(event: DragEvent) {
      setHovered(false);
      const found = accepted(event, (type) => event.dataTransfer.getData(type));
      if (!found) return;
      event.preventDefault();
      if (found.type === 'Files') handlers.Files?.([...event.dataTransfer.files]);
      else found.drop(event.dataTransfer.getData(found.type));
    },
  };
}
