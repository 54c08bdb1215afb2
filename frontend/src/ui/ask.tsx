// Questions to the user, as promises. Each answers null (or false) when the dialog is dismissed.

import { Fragment, useState, type ReactNode } from 'react';
import { create } from 'zustand';
import { t } from '../i18n';
import { HOUR, localStamp } from '../lib/dates';
import { Button } from './Button';
import { Dialog } from './Dialog';
import { Field, Form, TextInput } from './fields';

const useQuestions = create<{ id: number; dialog: ReactNode }[]>(() => []);
let lastId = 0;

export function Questions() {
  return useQuestions().map(({ id, dialog }) => <Fragment key={id}>{dialog}</Fragment>);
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

interface Prompt {
  title: string;
  label: string;
  initial?: string;
  confirm?: string;
  type?: 'text' | 'datetime-local';
  /** Why the value cannot be accepted, if it cannot. */
  objection?: (value: string) => string | null;
}

function PromptDialog({ prompt, answer }: { prompt: Prompt; answer: (value: string | null) => void }) {
  const [value, setValue] = useState(prompt.initial ?? '');
  const objection = prompt.objection?.(value);
  const acceptable = value.trim() !== '' && !objection;
  const submit = () => acceptable && answer(value.trim());
  return (
    <Dialog
      title={prompt.title}
      onClose={() => answer(null)}
      footer={
        <>
          <Button variant="quiet" onClick={() => answer(null)}>
            {t('common.cancel')}
          </Button>
          <Button variant="primary" disabled={!acceptable} onClick={submit}>
            {prompt.confirm ?? t('common.ok')}
          </Button>
        </>
      }
    >
      <Form onSubmit={submit}>
        <Field label={prompt.label} hint={objection}>
          <TextInput
            data-autofocus
            type={prompt.type}
            value={value}
            onChange={setValue}
            onFocus={(event) => event.target.select()}
          />
        </Field>
      </Form>
    </Dialog>
  );
}

export const askText = (prompt: Prompt) => ask<string>((answer) => <PromptDialog prompt={prompt} answer={answer} />);

/** A local date and time that is not past, starting from one hour ahead. */
export function askFutureTime(prompt: Pick<Prompt, 'title' | 'label' | 'confirm'>) {
  return askText({
    ...prompt,
    type: 'datetime-local',
    initial: localStamp(new Date(Date.now() + HOUR)),
    objection: (value) => (value < localStamp(new Date()) ? t('common.pastDate') : null),
  });
}
