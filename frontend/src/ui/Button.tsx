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
  // Busy, it is only marked disabled: a disabled button would hand the focus of the key that pressed it to the page.
  // Pressed meanwhile, it neither acts nor submits its form.
  return (
    <button
      type="button"
      className={clsx('pv-button', `is-${variant}`, small && 'is-small', className)}
      disabled={disabled && !busy}
      aria-disabled={busy || undefined}
      aria-busy={busy}
      onClick={busy ? refuse : onClick}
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
}

export function IconButton({ icon: Icon, label, small, pressed, className, ...rest }: IconButtonProps) {
  return (
    <button
      type="button"
      className={clsx('pv-icon-button', small && 'is-small', className)}
      aria-label={label}
      aria-pressed={pressed}
      title={label}
      {...rest}
    >
      <Icon size={small ? 15 : 17} />
    </button>
  );
}
