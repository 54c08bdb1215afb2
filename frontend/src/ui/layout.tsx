import clsx from 'clsx';
import type { LucideIcon } from 'lucide-react';
import type { ReactNode, Ref } from 'react';
import { Switch } from './fields';

interface PageProps {
  title: string;
  lead?: string;
  /** Given, the heading can take the focus, as where the screen starts. */
  heading?: Ref<HTMLHeadingElement>;
  children: ReactNode;
}

/** A settings screen: its heading, then its cards in one column. */
export function Page({ title, lead, heading, children }: PageProps) {
  return (
    <div className="pv-page">
      <header>
        <h1 ref={heading} tabIndex={heading ? -1 : undefined}>
          {title}
        </h1>
        {lead && <p className="pv-muted">{lead}</p>}
      </header>
      {children}
    </div>
  );
}

interface CardProps {
  title: string;
  lead?: ReactNode;
  icon?: LucideIcon;
  /** Drawn in place of the icon. */
  mark?: ReactNode;
  /** Stands at the right of the heading. */
  action?: ReactNode;
  className?: string;
  children?: ReactNode;
}

export function Card({ title, lead, icon: Icon, mark, action, className, children }: CardProps) {
  return (
    <section className={clsx('pv-card', className)} aria-label={title}>
      <header>
        {mark ??
          (Icon && (
            <span className="pv-card-icon pv-tinted">
              <Icon size={18} />
            </span>
          ))}
        <div className="pv-grow">
          <h2>{title}</h2>
          {lead && <p className="pv-muted">{lead}</p>}
        </div>
        {action && <div className="pv-row">{action}</div>}
      </header>
      {children}
    </section>
  );
}

interface SwitchCardProps extends Omit<CardProps, 'action'> {
  /** Undefined until the setting is read: a switch drawn then would show a state that may not be the stored one. */
  checked: boolean | undefined;
  onChange: (checked: boolean) => void;
}

/** A card about one setting, which its title names. */
export function SwitchCard({ checked, onChange, ...card }: SwitchCardProps) {
  const action =
    checked === undefined ? undefined : <Switch hideLabel label={card.title} checked={checked} onChange={onChange} />;
  return <Card {...card} action={action} />;
}

export function Bullets({ items }: { items: string[] }) {
  return (
    <ul className="pv-bullets">
      {items.map((item) => (
        <li key={item}>{item}</li>
      ))}
    </ul>
  );
}
