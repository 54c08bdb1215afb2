import { useEffect, useRef, useState, type MouseEvent } from 'react';
import { pickFiles } from '../ui';
import { linkHtml, normalizeLink } from './html';
import { fitImage } from './images';

const SLOT_WIDTHS = { logo: 110, photo: 76 };
const WIDEST_INSERTED = 140;

export function setImageWidth(image: HTMLImageElement, width: number) {
  image.width = width;
  Object.assign(image.style, { width: `${width}px`, height: 'auto' });
}

/** Editing commands for an editable element, whose content the browser owns; `html` follows it. */
export function useRichText(initialHtml: string, onError: (error: unknown) => void) {
  const area = useRef<HTMLDivElement>(null);
  const savedRange = useRef<Range | null>(null);
  const [html, setHtml] = useState(initialHtml);
  const [image, setImage] = useState<HTMLImageElement | null>(null);

  function sync() {
    setHtml(area.current!.innerHTML);
    setImage((selected) => (selected?.isConnected ? selected : null));
  }

  function replaceAll(content: string) {
    area.current!.innerHTML = content;
    savedRange.current = null;
    sync();
  }

  // The toolbar takes the focus, so the last selection made in the text is kept for its commands.
  useEffect(() => {
    replaceAll(initialHtml);
    const remember = () => {
      const selection = getSelection();
      if (selection?.rangeCount && area.current?.contains(selection.anchorNode))
        savedRange.current = selection.getRangeAt(0).cloneRange();
    };
    document.addEventListener('selectionchange', remember);
    return () => document.removeEventListener('selectionchange', remember);
  }, []);

  function restoreSelection() {
    const range = savedRange.current;
    const selection = getSelection()!;
    area.current!.focus();
    selection.selectAllChildren(area.current!);
    if (range) selection.setBaseAndExtent(range.startContainer, range.startOffset, range.endContainer, range.endOffset);
    else selection.collapseToEnd();
    return selection;
  }

  function exec(command: string, value?: string) {
    restoreSelection();
    document.execCommand('styleWithCSS', false, String(command !== 'fontSize'));
    document.execCommand(command, false, value);
    // The window's insertion of HTML lets every slot of it be edited, as it drops the attribute that forbids it.
    for (const slot of area.current!.querySelectorAll('.pv-slot')) slot.setAttribute('contenteditable', 'false');
    sync();
  }

  // The size last chosen. Chosen with nothing selected, it marks only the text typed next, once it is typed.
  const chosenSize = useRef<number | null>(null);

  /** Puts a span of the chosen size in place of each marker, leaving the caret or the selection where it was. */
  function sizeMarkers() {
    const markers = [...area.current!.querySelectorAll<HTMLElement>('font[size="7"]')];
    if (chosenSize.current === null || markers.length === 0) return [];
    const selection = getSelection()!;
    const { anchorNode, anchorOffset, focusNode, focusOffset } = selection;
    const spanOf = new Map<Node, HTMLElement>();
    const spans = markers.map((marker) => {
      const span = document.createElement('span');
      span.style.cssText = marker.style.cssText;
      span.style.fontSize = `${chosenSize.current}px`;
      span.append(...marker.childNodes);
      marker.replaceWith(span);
      spanOf.set(marker, span);
      return span;
    });
    const place = (node: Node) => spanOf.get(node) ?? node;
    if (anchorNode && focusNode)
      selection.setBaseAndExtent(place(anchorNode), anchorOffset, place(focusNode), focusOffset);
    return spans;
  }

  // The command only knows seven legacy sizes: the largest marks the text, which then gets its size in pixels.
  function setFontSize(pixels: number) {
    chosenSize.current = pixels;
    exec('fontSize', '7');
    const spans = sizeMarkers();
    const last = spans.at(-1);
    if (last) getSelection()!.setBaseAndExtent(spans[0]!, 0, last, last.childNodes.length);
    sync();
  }

  function onInput() {
    sizeMarkers();
    sync();
  }

  function link(typed: string) {
    const address = normalizeLink(typed);
    if (image) {
      const anchor = image.closest('a') ?? document.createElement('a');
      anchor.href = address;
      if (!anchor.contains(image)) {
        image.replaceWith(anchor);
        anchor.append(image);
      }
      sync();
    } else if (restoreSelection().isCollapsed) exec('insertHTML', `${linkHtml(address)}&nbsp;`);
    else exec('createLink', address);
  }

  function unlink() {
    const anchor = (image ?? restoreSelection().anchorNode?.parentElement)?.closest('a');
    if (anchor) anchor.replaceWith(...anchor.childNodes);
    exec('unlink');
  }

  function selectImage(next: HTMLImageElement | null) {
    image?.classList.remove('pv-selected');
    next?.classList.add('pv-selected');
    setImage(next);
  }

  /** Asks for a picture, to put in place of a slot or an image, else at the caret. */
  async function chooseImage(target?: Element) {
    const [file] = await pickFiles({ accept: 'image/*' });
    const picture = file && (await fitImage(file).catch(onError));
    if (!picture) return;
    const placed = target instanceof HTMLImageElement ? target : Object.assign(new Image(), { alt: '' });
    placed.src = picture.url;
    if (!target) {
      setImageWidth(placed, Math.min(picture.width, WIDEST_INSERTED));
      return exec('insertHTML', placed.outerHTML);
    }
    if (target !== placed) {
      const photo = target.classList.contains('pv-slot-photo');
      setImageWidth(placed, SLOT_WIDTHS[photo ? 'photo' : 'logo']);
      if (photo) placed.style.borderRadius = '50%';
      target.replaceWith(placed);
    }
    sync();
  }

  function onClick(event: MouseEvent) {
    const target = event.target as Element;
    const slot = target.closest('.pv-slot');
    if (target.closest('a')) event.preventDefault();
    if (slot) void chooseImage(slot);
    selectImage(target instanceof HTMLImageElement ? target : null);
  }

  const areaProps = { ref: area, contentEditable: true, onInput, onClick };
  return { html, image, areaProps, sync, replaceAll, exec, setFontSize, link, unlink, selectImage, chooseImage };
}

export type RichText = ReturnType<typeof useRichText>;
