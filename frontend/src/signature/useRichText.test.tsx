import { act, fireEvent, render } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import { useRichText, type RichText } from './useRichText';

let editor: RichText;

function Editor() {
  editor = useRichText('Anna ', vi.fn());
  return <div data-testid="area" {...editor.areaProps} />;
}

afterEach(() => vi.unstubAllGlobals());

test('a size chosen with nothing selected is given in pixels to the text typed next, with the caret kept', () => {
  // With nothing selected, the command marks no text: the window marks what the user types next.
  document.execCommand = vi.fn(() => true);
  const area = render(<Editor />).getByTestId('area');
  act(() => editor.setFontSize(17));

  area.insertAdjacentHTML('beforeend', '<font size="7">Roy</font>');
  const typed = area.querySelector('font')!.firstChild!;
  getSelection()!.collapse(typed, 3);
  fireEvent.input(area);

  expect(area.innerHTML).toBe('Anna <span style="font-size: 17px;">Roy</span>');
  expect(editor.html).toBe(area.innerHTML);
  expect([getSelection()!.anchorNode, getSelection()!.anchorOffset]).toEqual([typed, 3]);
});
