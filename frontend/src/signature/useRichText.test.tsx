import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import { columnsHtml } from './templates';
import { useRichText, type RichText } from './useRichText';

let editor: RichText;

function Editor() {
  editor = useRichText('Anna ', vi.fn());
  return <div {...editor.areaProps} />;
}

/** The editor, with the window's editing commands doing what `command` does. */
function renderEditor(command: (name: string, html?: string) => void = () => {}) {
  document.execCommand = (name: string, _?: boolean, value?: string) => {
    command(name, value);
    return true;
  };
  return render(<Editor />).container.firstElementChild as HTMLElement;
}

afterEach(cleanup);

test('a size chosen with nothing selected is given in pixels to the text typed next, with the caret kept', () => {
  // With nothing selected, the command marks no text: the window marks what the user types next.
  const area = renderEditor();
  act(() => editor.setFontSize(17));

  area.insertAdjacentHTML('beforeend', '<font size="7">Roy</font>');
  const typed = area.querySelector('font')!.firstChild!;
  getSelection()!.collapse(typed, 3);
  fireEvent.input(area);

  expect(area.innerHTML).toBe('Anna <span style="font-size: 17px;">Roy</span>');
  expect(editor.html).toBe(area.innerHTML);
  expect([getSelection()!.anchorNode, getSelection()!.anchorOffset]).toEqual([typed, 3]);
});

test('a block of columns inserted at the caret keeps its slot from being edited', () => {
  // As the window inserts HTML: without the attribute that keeps a part from being edited.
  const area = renderEditor((name, html) => {
    if (name !== 'insertHTML') return;
    const fragment = document.createRange().createContextualFragment(html!.replaceAll(' contenteditable="false"', ''));
    getSelection()!.getRangeAt(0).insertNode(fragment);
  });
  act(() => editor.exec('insertHTML', columnsHtml()));

  expect(area.querySelector('.pv-slot-logo')!.getAttribute('contenteditable')).toBe('false');
  expect(editor.html).toBe(area.innerHTML);
});
