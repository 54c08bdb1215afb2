import clsx from 'clsx';
import { Check, CircleAlert, CircleCheck, Info, TriangleAlert, X, type LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { t } from '../i18n';
import { IconButton } from './Button';
import { HUES, tint } from './hues';
import { Spinner } from './Spinner';

const TONE_ICONS = { info: Info, success: CircleCheck, warning: TriangleAlert, error: CircleAlert };

interface BannerProps {
  tone?: keyof typeof TONE_ICONS;
  actions?: ReactNode;
  onDismiss?: () => void;
  children: ReactNode;
}

export function Banner({ tone = 'info', actions, onDismiss, children }: BannerProps) {
  const Icon = TONE_ICONS[tone];
  return (
    <div className={`pv-banner is-${tone}`} role={tone === 'error' || tone === 'warning' ? 'alert' : 'status'}>
      <Icon size={16} />
      <div className="pv-banner-text">{children}</div>
      {actions && <div className="pv-row">{actions}</div>}
      {onDismiss && <IconButton small icon={X} label={t('common.close')} onClick={onDismiss} />}
    </div>
  );
}

/** A command's failure, shown as the native side worded it. */
export function ErrorLine({ error }: { error: string | null | undefined }) {
  return error ? <Banner tone="error">{error}</Banner> : null;
}

export function Loading({ label = t('common.loading') }: { label?: string }) {
  return (
    <div className="pv-loading" role="status">
      <Spinner /> {label}
    </div>
  );
}

/** Says in one quiet line what is awaited. */
export const Waiting = ({ label }: { label: string }) => (
  <p className="pv-row pv-hint" role="status">
    <Spinner />
    {label}
  </p>
);

/** Without a `fraction` (0 to 1) the bar only shows that something is going on. */
export function ProgressBar({ label, fraction }: { label: string; fraction?: number | null }) {
  const percent = fraction == null ? undefined : Math.round(fraction * 100);
  return (
    <div
      className={clsx('pv-progress', percent === undefined && 'is-indeterminate')}
      role="progressbar"
      aria-label={label}
      aria-valuenow={percent}
    >
      <span style={percent === undefined ? undefined : { width: `${percent}%` }} />
    </div>
  );
}

interface EmptyStateProps {
  icon: LucideIcon;
  title: string;
  text?: string;
  color?: string;
  children?: ReactNode;
}

export function EmptyState({ icon: Icon, title, text, color, children }: EmptyStateProps) {
  return (
    <div className="pv-empty">
      <span className="pv-empty-icon pv-tinted" style={tint(color)}>
        <Icon size={26} strokeWidth={1.6} />
      </span>
      <h2>{title}</h2>
      {text && <p className="pv-muted">{text}</p>}
      {children}
    </div>
  );
}

interface ChipProps {
  color?: string | null;
  icon?: LucideIcon;
  title?: string;
  onRemove?: () => void;
  removeLabel?: string;
  children: ReactNode;
}

export function Chip({ color, icon: Icon, title, onRemove, removeLabel, children }: ChipProps) {
  return (
    <span className="pv-chip pv-tinted" style={tint(color ?? 'var(--text-muted)')} title={title}>
      {Icon && <Icon size={12} />}
      <span className="pv-ellipsis">{children}</span>
      {onRemove && (
        <button type="button" aria-label={removeLabel} title={removeLabel} onClick={onRemove}>
          <X size={12} />
        </button>
      )}
    </span>
  );
}

export const DoneChip = ({ label }: { label: string }) => (
  <Chip icon={Check} color={HUES.green}>
    {label}
  </Chip>
);

export const ColorDot = ({ color }: { color: string }) => <span className="pv-dot" style={tint(color)} />;
