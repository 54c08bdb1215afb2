import { t } from '../i18n';
import { Chip } from '../ui';
import { addAddresses } from './recipients';

interface Props {
  label: string;
  addresses: string[];
  onChange: (addresses: string[]) => void;
  /** What is being typed, not yet among `addresses`. */
  typed: string;
  onType: (typed: string) => void;
}

export function CopyField({ label, addresses, onChange, typed, onType }: Props) {
  function commit() {
    if (!typed.includes('@')) return;
    onChange(addAddresses(addresses, typed));
    onType('');
  }

  return (
    <div className="copy-field pv-row pv-wrap">
      <span className="pv-hint">{label}</span>
      {addresses.map((address) => (
        <Chip
          key={address}
          removeLabel={t('reply.removeCopy', { email: address })}
          onRemove={() => onChange(addresses.filter((other) => other !== address))}
        >
          {address}
        </Chip>
      ))}
      <input
        aria-label={label}
        placeholder={t('reply.ccPlaceholder')}
        spellCheck={false}
        value={typed}
        onChange={(event) => onType(event.target.value)}
        onBlur={commit}
        onKeyDown={(event) => {
          if (!['Enter', ',', ';', ' '].includes(event.key) || !typed.includes('@')) return;
          event.preventDefault();
          commit();
        }}
      />
    </div>
  );
}
