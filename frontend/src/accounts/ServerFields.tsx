import type { AccountConfig, ServerConfig } from '../bridge';
import { t } from '../i18n';
import { Field, Select, TextInput } from '../ui';

const SECURITIES = [
  { value: 'tls', label: 'SSL/TLS' },
  { value: 'start_tls', label: 'STARTTLS' },
];
const HIGHEST_PORT = 65535;

export function ServerFields({
  account,
  onChange,
}: {
  account: AccountConfig;
  onChange: (account: AccountConfig) => void;
}) {
  return (
    <>
      {(['imap', 'smtp'] as const).map((protocol) => {
        const server = account[protocol];
        const name = protocol.toUpperCase();
        const change = (part: Partial<ServerConfig>) => onChange({ ...account, [protocol]: { ...server, ...part } });
        return (
          <div key={protocol} className="server-fields">
            <Field label={t(`accounts.${protocol}Host`)}>
              <TextInput value={server.host} onChange={(host) => change({ host: host.trim() })} />
            </Field>
            <Field label={t('accounts.port', { name })}>
              <TextInput
                inputMode="numeric"
                value={server.port || ''}
                onChange={(port) => change({ port: Math.min(HIGHEST_PORT, Number(port.replace(/\D/g, ''))) })}
              />
            </Field>
            <Field label={t('accounts.security', { name })}>
              <Select
                value={server.security}
                options={SECURITIES}
                onChange={(security) => change({ security: security as ServerConfig['security'] })}
              />
            </Field>
          </div>
        );
      })}
      <Field label={t('accounts.username')}>
        <TextInput value={account.username} onChange={(username) => onChange({ ...account, username })} />
      </Field>
    </>
  );
}
