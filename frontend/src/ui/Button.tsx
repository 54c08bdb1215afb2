import clsx from 'clsx';
import type { LucideIcon } from 'lucide-react';
import type { ComponentProps, MouseEvent } from 'react';
import { Spinner } from './Spinner';

interface ButtonProps extends ComponentProps<'button'> {
  variant?: 'primary' | 'secondary' | 'quiet' | 'danger' | 'link';
  small?: boolean;
  icon?: LucideIcon;
  /** Shows a spinner and refuses clicks. */
  busy?: boolean;
}

const refuse = (event: MouseEvent) => event.preventDefault();

// Busy, a button is only marked disabled: a disabled button would hand the focus of the key that pressed it to the
// page. Pressed meanwhile, it neither acts nor submits its form.
const whileBusy = (busy: boolean | undefined, onClick: ComponentProps<'button'>['onClick']) => ({
  'aria-disabled': busy || undefined,
  onClick: busy ? refuse : onClick,
});

export function Button({
  variant = 'secondary',
  small,
  icon: Icon,
  busy,
  disabled,
  className,
  children,
  onClick,
  ...rest
}: ButtonProps) {
  return (
    <button
      type="button"
      className={clsx('pv-button', `is-${variant}`, small && 'is-small', className)}
      disabled={disabled && !busy}
      aria-busy={busy}
      {...whileBusy(busy, onClick)}
      {...rest}
    >
      {busy ? <Spinner /> : Icon && <Icon size={small ? 14 : 16} />}
      {children}
    </button>
  );
}

interface IconButtonProps extends ComponentProps<'button'> {
  icon: LucideIcon;
  /** Both the accessible name and the tooltip. */
  label: string;
  small?: boolean;
  pressed?: boolean;
  /** Refuses clicks, and keeps the focus. */
  busy?: boolean;
}

export function IconButton({ icon: Icon, label, small, pressed, busy, className, onClick, ...rest }: IconButtonProps) {
  return (
    <button
      type="button"
      className={clsx('pv-icon-button', small && 'is-small', className)}
      aria-label={label}
      aria-pressed={pressed}
      title={label}
      {...whileBusy(busy, onClick)}
      {...rest}
    >
      <Icon size={small ? 15 : 17} />
    </button>
  );
}
