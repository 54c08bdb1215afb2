import { useState, type DragEvent } from 'react';

type DragType = `application/x-plivet-${'uid' | 'group' | 'tile' | 'account'}`;

/** The props of an element that can be dragged. */
export const dragSource = (type: DragType, value: string) => ({
  draggable: true,
  onDragStart(event: DragEvent) {
    event.stopPropagation();
    event.dataTransfer.setData(type, value);
    event.dataTransfer.effectAllowed = 'move';
  },
});

type DropHandlers = { [Type in DragType]?: false | ((value: string) => unknown) } & {
  Files?: (files: File[]) => unknown;
};

/** The props of an element that takes drops of the given types. It carries `data-drop` while one hovers over it. */
export function useDropTarget(handlers: DropHandlers) {
  const [hovered, setHovered] = useState(false);
  const acceptedType = (event: DragEvent) =>
    (event.dataTransfer.types as (keyof DropHandlers)[]).find((type) => handlers[type]);

  function accept(event: DragEvent) {
    if (!acceptedType(event)) return;
    event.preventDefault();
    setHovered(true);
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
      const type = acceptedType(event);
      setHovered(false);
      if (!type) return;
      event.preventDefault();
      if (type === 'Files') handlers.Files?.([...event.dataTransfer.files]);
      else if (handlers[type]) handlers[type](event.dataTransfer.getData(type));
    },
  };
}
