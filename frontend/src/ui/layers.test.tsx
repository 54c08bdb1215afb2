import { fireEvent, render, screen } from '@testing-library/react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { expect, test } from 'vitest';
import { fakeHost } from '../testing/fakeHost';
import { useLayer } from './layers';

function Layer({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  useLayer(onClose);
  return children;
}

/** Gives its field the focus once drawn, as a dialog does. */
function DialogLayer({ onClose }: { onClose: () => void }) {
  useLayer(onClose);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current!.focus(), []);
  return <input ref={field} aria-label="Adresse" />;
}

/** A box whose field takes the focus as it mounts, and a menu whose item opens a dialog in its place. */
function Toolbar() {
  const [open, setOpen] = useState<'box' | 'menu' | 'dialog' | null>(null);
  const close = () => setOpen(null);
  return (
    <>
      <button onClick={() => setOpen('box')}>Lien</button>
      <button onClick={() => setOpen('menu')}>Plus</button>
      {open === 'box' && (
        <Layer onClose={close}>
          <input autoFocus aria-label="Adresse" />
        </Layer>
      )}
      {open === 'menu' && (
        <Layer onClose={close}>
          <button onClick={() => setOpen('dialog')}>Insérer un lien</button>
        </Layer>
      )}
      {open === 'dialog' && <DialogLayer onClose={close} />}
    </>
  );
}

test.each([
  ['a box whose field takes the focus', 'Lien', []],
  ['a dialog opened by the item of a menu', 'Plus', ['Insérer un lien']],
])('%s, closed by Escape, gives the focus back to where it was before', (_, opening, items) => {
  fakeHost();
  render(<Toolbar />);
  const opener = screen.getByRole('button', { name: opening });
  opener.focus();
  fireEvent.click(opener);
  for (const name of items) {
    // As a menu does, once its layer has noted where the focus came from.
    const item = screen.getByRole('button', { name });
    item.focus();
    fireEvent.click(item);
  }
  expect(document.activeElement).toBe(screen.getByLabelText('Adresse'));
  fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
  expect(document.activeElement).toBe(opener);
});
