import { X } from 'lucide-react';
import { create } from 'zustand';
import { t } from '../i18n';
import { IconButton } from './Button';

const TOAST_MS = 6000;
const MOST_TOASTS = 3;

interface ToastOptions {
  undo?: () => void;
  extra?: { label: string; run: () => void };
}

const useToasts = create<(ToastOptions & { id: number; text: string })[]>(() => []);
let lastId = 0;

const dismiss = (id: number) => useToasts.setState((toasts) => toasts.filter((toast) => toast.id !== id), true);

/** Tells the user, for a few seconds, what has just been done. */
export function notify(text: string, options: ToastOptions = {}) {
  const id = ++lastId;
  useToasts.setState((toasts) => [...toasts, { id, text, ...options }].slice(-MOST_TOASTS), true);
  setTimeout(() => dismiss(id), TOAST_MS);
}

export function Toasts() {
  return (
    <div className="pv-toasts" role="status">
      {useToasts().map(({ id, text, undo, extra }) => (
        <div key={id} className="pv-toast">
          <span className="pv-grow">{text}</span>
          {[extra, undo && { label: t('common.undo'), run: undo }].map(
            (action) =>
              action && (
                <button
                  key={action.label}
                  type="button"
                  className="pv-toast-action pv-ellipsis"
                  onClick={() => {
                    dismiss(id);
                    action.run();
                  }}
                >
                  {action.label}
                </button>
              ),
          )}
          <IconButton small icon={X} label={t('common.close')} onClick={() => dismiss(id)} />
        </div>
      ))}
    </div>
  );
}
