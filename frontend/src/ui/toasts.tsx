import { X } from 'lucide-react';
import { useEffect, type RefObject } from 'react';
import { create } from 'zustand';
import { t } from '../i18n';
import { IconButton } from './Button';

const TOAST_MS = 6000;
const MOST_TOASTS = 3;

interface ToastOptions {
  undo?: () => void;
  extra?: { label: string; run: () => void };
}

// The notices shown come first; the others wait for a place, so that no undo goes unseen.
const useToasts = create<(ToastOptions & { id: number; text: string })[]>(() => []);
const timed = new Set<number>();
let lastId = 0;

/** Each notice's time runs from when it shows. */
function timeShown() {
  for (const { id } of useToasts.getState().slice(0, MOST_TOASTS)) {
    if (timed.has(id)) continue;
    timed.add(id);
    setTimeout(() => dismiss(id), TOAST_MS);
  }
}

function dismiss(id: number) {
  timed.delete(id);
  useToasts.setState((toasts) => toasts.filter((toast) => toast.id !== id), true);
  timeShown();
}

/** Tells the user, for a few seconds, what has just been done. */
export function notify(text: string, options: ToastOptions = {}) {
  const id = ++lastId;
  useToasts.setState((toasts) => [...toasts, { id, text, ...options }], true);
  timeShown();
}

/**
 * Notices stand in the bottom left corner, over the list. They stop short of the pane given here, which a narrow
 * window shows close beside the list, so as not to cover its buttons.
 */
export function useKeepClearOfNotices(pane: RefObject<HTMLElement | null>) {
  useEffect(() => {
    const root = document.documentElement.style;
    const element = pane.current;
    if (!element) return;
    const follow = () => {
      const { left, width } = element.getBoundingClientRect();
      if (width > 0) root.setProperty('--notices-stop', `${left}px`);
      else root.removeProperty('--notices-stop');
    };
    const observer = new ResizeObserver(follow);
    observer.observe(element);
    return () => {
      observer.disconnect();
      root.removeProperty('--notices-stop');
    };
  }, [pane]);
}

export function Toasts() {
  const shown = useToasts().slice(0, MOST_TOASTS);
  return (
    <div className="pv-toasts" role="status">
      {shown.map(({ id, text, undo, extra }) => (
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
