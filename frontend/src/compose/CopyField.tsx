import { useState } from 'react';
import { t } from '../i18n';
import { Chip } from '../ui';
import { addAddresses } from './recipients';

interface Props {
  label: string;
  addresses: string[];
  onChange: (addresses: string[]) => void;
}

export function CopyField({ label, addresses, onChange }: Props) {
  const [typed, setTyped] = useState('');

  function commit() {
    if (!typed.includes('@')) return;
    onChange(addAddresses(addresses, typed));
    setTyped('');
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
        onChange={(event) => setTyped(event.target.value)}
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
