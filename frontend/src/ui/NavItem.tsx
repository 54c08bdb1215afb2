import clsx from 'clsx';
import type { ComponentProps, ReactNode } from 'react';
import { formatCount } from '../i18n';

interface Props extends ComponentProps<'button'> {
  icon: ReactNode;
  label: string;
  current?: boolean;
  count?: number | null;
  /** The count is of unseen mail, and stands out. */
  unseen?: boolean;
  depth?: number;
}

export function NavItem({ icon, label, current, count, unseen, depth = 0, ...rest }: Props) {
  return (
    <button
      type="button"
      className="pv-nav-item"
      style={{ paddingLeft: 10 + depth * 12 }}
      aria-current={current}
      {...rest}
    >
      {icon}
      <span className="pv-grow pv-ellipsis">{label}</span>{' '}
      {!!count && <span className={clsx('pv-nav-count', unseen && 'is-unseen')}>{formatCount(count)}</span>}
    </button>
  );
}
