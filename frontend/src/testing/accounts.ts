import type { AccountConfig } from '../bridge';

/** An account signed in with a password on the usual secure ports. */
export const testAccount = (email: string): AccountConfig => ({
  id: email,
  label: email,
  email,
  username: email,
  oauth: null,
  imap: { host: 'imap.example.org', port: 993, security: 'tls' },
  smtp: { host: 'smtp.example.org', port: 465, security: 'tls' },
});
