import type { RemoteFolder } from '../bridge';
import { t } from '../i18n';
import { bucketInfo } from '../i18n/tables';
import type { MailboxView } from './state';

export const folderName = ({ role, name }: RemoteFolder) => (role ? t(`role.${role}`) : name);

export function viewTitle(view: MailboxView): string {
  switch (view.kind) {
    case 'bucket':
      return bucketInfo(view.bucket).label;
    case 'unread':
      return t('unread.title');
    case 'replies':
      return t('drafts.ready');
    case 'scheduled':
      return t('scheduled.title');
    case 'folder':
      return folderName(view.folder);
    case 'role':
      return t(`role.${view.role}`);
    case 'search':
      return t('search.results', { v: view.query });
  }
}
