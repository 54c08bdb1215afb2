// Questions to the user, as promises. Each answers null (or false) when the dialog is dismissed.

import { Suspense, useState, type ReactNode } from 'react';
import { create } from 'zustand';
import { t } from '../i18n';
import { Button } from './Button';
import { Dialog } from './Dialog';
import { Field, Form, TextInput } from './fields';

const useQuestions = create<{ id: number; dialog: ReactNode }[]>(() => []);
let lastId = 0;

export function Questions() {
  // A dialog fetched on demand shows once it is there.
  return useQuestions().map(({ id, dialog }) => <Suspense key={id}>{dialog}</Suspense>);
}

/** Shows the dialog that `render` makes until it calls `answer`. */
export function ask<Answer>(render: (answer: (value: Answer | null) => void) => ReactNode): Promise<Answer | null> {
  return new Promise((resolve) => {
    const id = ++lastId;
    const dialog = render((value) => {
      useQuestions.setState((open) => open.filter((question) => question.id !== id), true);
      resolve(value);
    });
    useQuestions.setState((open) => [...open, { id, dialog }], true);
  });
}

interface Question {
  title: string;
  text?: ReactNode;
}

interface Option<Value> {
  value: Value;
  label: string;
  variant?: 'primary' | 'secondary' | 'danger';
}

/** The focus starts on the primary option; without one, on the way out. */
export function askChoice<Value>({ title, text, options }: Question & { options: Option<Value>[] }) {
  return ask<Value>((answer) => (
    <Dialog
      title={title}
      onClose={() => answer(null)}
      footer={
        <>
          <Button
            variant="quiet"
            data-autofocus={options.some(({ variant }) => variant === 'primary') ? undefined : true}
            onClick={() => answer(null)}
          >
            {t('common.cancel')}
          </Button>
          {options.map(({ value, label, variant }) => (
            <Button
              key={label}
              variant={variant}
              data-autofocus={variant === 'primary' || undefined}
              onClick={() => answer(value)}
            >
              {label}
            </Button>
          ))}
        </>
      }
    >
      {typeof text === 'string' ? <p>{text}</p> : text}
    </Dialog>
  ));
}

export async function askConfirm({ confirm, danger, ...question }: Question & { confirm: string; danger?: boolean }) {
  const options = [{ value: true, label: confirm, variant: danger ? 'danger' : 'primary' } as const];
  return (await askChoice({ ...question, options })) ?? false;
}

/** Asks before something is removed. `action` is both the title and the button. */
export const askDestructive = (action: string, text: string) =>
  askConfirm({ title: action, text, confirm: action, danger: true });

export interface Prompt {
  title: string;
  label: string;
  initial?: string;
  confirm?: string;
}

interface FormDialogProps extends Pick<Prompt, 'title' | 'confirm'> {
  /** What confirming would answer; null while the fields hold nothing acceptable. */
  value: string | null;
  answer: (value: string | null) => void;
  className?: string;
  children: ReactNode;
}

export function FormDialog({ title, confirm, value, answer, className, children }: FormDialogProps) {
  const submit = () => value !== null && answer(value);
  return (
    <Dialog
      title={title}
      className={className}
      onClose={() => answer(null)}
      footer={
        <>
          <Button variant="quiet" onClick={() => answer(null)}>
            {t('common.cancel')}
          </Button>
          <Button variant="primary" disabled={value === null} onClick={submit}>
            {confirm ?? t('common.ok')}
          </Button>
        </>
      }
    >
      <Form className="pv-stack" onSubmit={submit}>
        {children}
      </Form>
    </Dialog>
  );
}

function TextDialog({ prompt, answer }: { prompt: Prompt; answer: (value: string | null) => void }) {
  const [text, setText] = useState(prompt.initial ?? '');
  return (
    <FormDialog {...prompt} value={text.trim() || null} answer={answer}>
      <Field label={prompt.label}>
        <TextInput data-autofocus value={text} onChange={setText} onFocus={(event) => event.target.select()} />
      </Field>
    </FormDialog>
  );
}

export const askText = (prompt: Prompt) => ask<string>((answer) => <TextDialog prompt={prompt} answer={answer} />);
