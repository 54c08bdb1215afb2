import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, expect, test, vi } from 'vitest';
import { Button } from './Button';
import { Form } from './fields';

afterEach(cleanup);

function Saving({ type, disabled, onSave }: { type: 'button' | 'submit'; disabled?: boolean; onSave: () => void }) {
  const [busy, setBusy] = useState(false);
  const save = () => {
    setBusy(true);
    onSave();
  };
  const button = (
    <Button type={type} busy={busy} disabled={disabled && busy} onClick={type === 'button' ? save : undefined}>
      Enregistrer
    </Button>
  );
  return type === 'submit' ? <Form onSubmit={save}>{button}</Form> : button;
}

// A disabled button hands the focus of the key that pressed it to the page.
test.each([
  ['a button', 'button', false],
  ['a submit button', 'submit', false],
  ['a button also disabled while busy', 'button', true],
] as const)('%s keeps the focus while busy and is not pressed again', (_, type, disabled) => {
  const onSave = vi.fn();
  render(<Saving type={type} disabled={disabled} onSave={onSave} />);
  const button = screen.getByRole('button', { name: 'Enregistrer' }) as HTMLButtonElement;
  button.focus();
  fireEvent.click(button);
  expect(button.getAttribute('aria-busy')).toBe('true');
  expect(button.getAttribute('aria-disabled')).toBe('true');
  expect(document.activeElement).toBe(button);
  fireEvent.click(button);
  expect(onSave).toHaveBeenCalledTimes(1);
});
