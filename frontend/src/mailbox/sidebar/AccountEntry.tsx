import { Ellipsis } from 'lucide-react';
import { useState, type MouseEvent } from 'react';
import { AccountMark } from '../../accounts/AccountMark';
import { api, type AccountConfig } from '../../bridge';
import { t } from '../../i18n';
import { dragSource, IconButton, NavItem, openMenu, TextInput, useDropTarget, useFocusKeeper } from '../../ui';
import { changeAccount, moveAccount } from '../actions/accounts';
import { selectAccount } from '../actions/navigation';
import { accountMenu } from '../menus/sidebarMenus';
import { useMailbox } from '../state';

export function AccountEntry({
  account,
  unseen,
  current,
}: {
  account: AccountConfig;
  unseen: number;
  current: boolean;
}) {
  const { id, label, email } = account;
  const color = useMailbox(({ accountColors }) => accountColors[id]);
  const [typed, setTyped] = useState<string | null>(null);
  // The field goes with the key that ends it, and its focus with it: the entry takes it, where the keys carry on.
  const { element: entry, keepFocus } = useFocusKeeper<HTMLButtonElement>();
  const drop = useDropTarget({ 'application/x-plivet-account': (moved) => moveAccount(moved, id) });
  const showMenu = (event: MouseEvent) =>
    openMenu(
      event,
      accountMenu(id, () => setTyped(label)),
    );

  if (typed !== null) {
    return (
      <TextInput
        autoFocus
        className="account-rename"
        aria-label={t('mailbox.namePlaceholder')}
        placeholder={t('mailbox.namePlaceholder')}
        value={typed}
        onChange={setTyped}
        onFocus={(event) => event.target.select()}
        onKeyDown={(event) => {
          if (event.key === 'Enter' || event.key === 'Escape') keepFocus();
          if (event.key === 'Enter') event.currentTarget.blur();
          if (event.key === 'Escape') setTyped(null);
        }}
        onBlur={() => {
          if (typed !== label) void changeAccount(api.renameAccount(id, typed));
          setTyped(null);
        }}
      />
    );
  }

  return (
    <div className="nav-entry" onContextMenu={showMenu} {...dragSource('application/x-plivet-account', id)} {...drop}>
      <NavItem
        ref={entry}
        icon={<AccountMark account={account} color={color} size={20} />}
        label={label}
        title={email}
        unseen
        count={unseen}
        current={current}
        onClick={() => selectAccount(id)}
      />
      <IconButton
        small
        icon={Ellipsis}
        label={t('group.actions', { name: label })}
        aria-haspopup="menu"
        onClick={showMenu}
      />
    </div>
  );
}
