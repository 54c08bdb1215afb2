import clsx from 'clsx';
import { X } from 'lucide-react';
import { useEffect, useRef, type ComponentProps, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { t } from '../i18n';
import { IconButton } from './Button';
import { useLayer } from './layers';

const FOCUSABLE = ':is(button, input, select, textarea, [contenteditable=true]):not(:disabled, [hidden])';

interface DialogProps extends ComponentProps<'div'> {
  title: string;
  size?: 'small' | 'medium' | 'large';
  footer?: ReactNode;
  /** Escape or the close button. The owner may ask first and keep the dialog open. */
  onClose: () => void;
}

/** A modal window. The focus starts on the element marked `data-autofocus`, if any. */
export function Dialog({ title, size = 'small', footer, onClose, className, children, ...rest }: DialogProps) {
  const box = useRef<HTMLDivElement>(null);
  useLayer(onClose);
  useEffect(() => (box.current?.querySelector<HTMLElement>('[data-autofocus]') ?? box.current)?.focus(), []);

  const wrapFocusTo = (index: number) => [...box.current!.querySelectorAll<HTMLElement>(FOCUSABLE)].at(index)?.focus();

  return createPortal(
    <div className="pv-backdrop">
      <span tabIndex={0} onFocus={() => wrapFocusTo(-1)} />
      <div
        ref={box}
        className={clsx('pv-dialog', `is-${size}`, className)}
        role="dialog"
        aria-modal
        aria-label={title}
        tabIndex={-1}
        {...rest}
      >
        <header>
          <h2>{title}</h2>
          <IconButton icon={X} label={t('common.close')} onClick={onClose} />
        </header>
        <div className="pv-dialog-body">{children}</div>
        {footer && <footer>{footer}</footer>}
      </div>
      <span tabIndex={0} onFocus={() => wrapFocusTo(0)} />
    </div>,
    document.body,
  );
}
