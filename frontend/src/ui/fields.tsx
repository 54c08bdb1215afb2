import clsx from 'clsx';
import { cloneElement, useId, type ComponentProps, type ReactElement, type ReactNode } from 'react';

type ValueProps<Tag extends 'input' | 'textarea' | 'select'> = Omit<ComponentProps<Tag>, 'onChange'> & {
  onChange: (value: string) => void;
};

export function TextInput({ onChange, className, ...rest }: ValueProps<'input'>) {
  return (
    <input
      className={clsx('pv-input', className)}
      spellCheck={false}
      onChange={(event) => onChange(event.target.value)}
      {...rest}
    />
  );
}

export function TextArea({ onChange, className, ...rest }: ValueProps<'textarea'>) {
  return (
    <textarea className={clsx('pv-input', className)} onChange={(event) => onChange(event.target.value)} {...rest} />
  );
}

type SelectProps = ValueProps<'select'> & { options: { value: string; label: string }[] };

export function Select({ options, onChange, className, ...rest }: SelectProps) {
  return (
    <select className={clsx('pv-input', className)} onChange={(event) => onChange(event.target.value)} {...rest}>
      {options.map(({ value, label }) => (
        <option key={value} value={value}>
          {label}
        </option>
      ))}
    </select>
  );
}

interface FieldProps {
  label: string;
  hint?: ReactNode;
  /** Stands beside the control: its button, usually. */
  action?: ReactNode;
  children: ReactElement<{ id?: string }>;
}

export function Field({ label, hint, action, children }: FieldProps) {
  const id = useId();
  return (
    <div className="pv-field">
      <label htmlFor={id}>{label}</label>
      <div className="pv-row">
        {cloneElement(children, { id })}
        {action}
      </div>
      {hint && <div className="pv-hint">{hint}</div>}
    </div>
  );
}

interface SwitchProps {
  label: string;
  /** For a switch that stands beside its own heading. */
  hideLabel?: boolean;
  checked: boolean;
  disabled?: boolean;
  onChange: (checked: boolean) => void;
}

export function Switch({ label, hideLabel, checked, disabled, onChange }: SwitchProps) {
  return (
    <button
      type="button"
      className="pv-switch"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      disabled={disabled}
      onClick={() => onChange(!checked)}
    >
      <span className="pv-switch-track" />
      {!hideLabel && label}
    </button>
  );
}

interface SegmentedProps<Value> {
  label: string;
  value: Value;
  options: { value: Value; label: string }[];
  onChange: (value: Value) => void;
}

export function Segmented<Value extends string | number>({ label, value, options, onChange }: SegmentedProps<Value>) {
  return (
    <div className="pv-segmented" role="group" aria-label={label}>
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          aria-pressed={option.value === value}
          onClick={() => onChange(option.value)}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}

/** A form that stays in the page: Enter or a submit button calls `onSubmit`. */
export function Form({ onSubmit, ...rest }: Omit<ComponentProps<'form'>, 'onSubmit'> & { onSubmit: () => void }) {
  return (
    <form
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        event.stopPropagation();
        onSubmit();
      }}
      {...rest}
    />
  );
}
