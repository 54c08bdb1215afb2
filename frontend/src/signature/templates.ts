import type { AccountConfig } from '../bridge';
import { t } from '../i18n';
import { escapeHtml } from '../lib/html';
import { linkHtml } from './html';

export const TEMPLATES = ['simple', 'logo', 'photo', 'banner'] as const;
export type Template = (typeof TEMPLATES)[number];

/** The owner's name, as far as the account tells it. */
export function ownerName({ label, email }: Pick<AccountConfig, 'label' | 'email'>): string {
  if (label.includes(' ') && !label.includes('@')) return label;
  const parts = email
    .split('@')[0]!
    .split(/[._-]/)
    .filter((part) => !/^\d*$/.test(part));
  return parts.length >= 2 ? parts.map((part) => part[0]!.toUpperCase() + part.slice(1)).join(' ') : t('sig.tplName');
}

// Mail programs only agree on tables and inline styles.

const slot = (kind: 'logo' | 'photo') =>
  `<span class="pv-slot pv-slot-${kind}" contenteditable="false">${t(`sig.slot.${kind}`)}</span>`;

const line = (html: string, style = '') => `<div style="${style}">${html}</div>`;

const columns = (left: string, right: string, rightStyle = '') =>
  '<table cellpadding="0" cellspacing="0" style="border-collapse:collapse"><tbody><tr>' +
  `<td style="padding-right:14px;vertical-align:middle">${left}</td><td style="vertical-align:middle;${rightStyle}">${right}</td>` +
  '</tr></tbody></table>';

export const columnsHtml = () => `${columns(slot('logo'), t('sig.columnsText'))}<div><br></div>`;

export function templateHtml(template: Template, account: AccountConfig): string {
  const name = line(escapeHtml(ownerName(account)), 'font-size:17px;font-weight:bold;color:#1f2a6b');
  const role = line(`${t('sig.tplRole')} · ${t('sig.tplCompany')}`, 'color:#5b6577');
  const contact = line(
    `${t('sig.tplPhone')} · ${linkHtml(`mailto:${account.email}`)}`,
    'font-size:12px;margin-top:6px',
  );
  const details = name + role + contact + line(t('sig.tplSite'), 'font-size:12px');
  switch (template) {
    case 'simple':
      return details;
    case 'logo':
      return columns(slot('logo'), details, 'padding-left:14px;border-left:2px solid #ff5b36');
    case 'photo':
      return columns(slot('photo'), details);
    case 'banner':
      return (
        details +
        line(slot('logo'), 'margin-top:10px') +
        line(
          t('sig.tplLegal'),
          'margin-top:10px;padding-top:8px;border-top:3px solid #1f2a6b;font-size:11px;color:#5b6577',
        )
      );
  }
}
