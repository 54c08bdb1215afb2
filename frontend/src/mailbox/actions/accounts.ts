// How the accounts stand in the sidebar: their order, names and colours.

import { api } from '../../bridge';
import { movedTo } from '../../lib/collections';
import { announce } from '../../lib/pageEvents';
import { showError } from '../failures';
import { mailbox } from '../state';

export const accountIds = () => (mailbox().accounts ?? []).map(({ id }) => id);

export const changeAccount = (command: Promise<unknown>) =>
  command.then(() => announce('plivet:accounts-changed'), showError);

export const moveAccount = (id: string, targetId: string) =>
  changeAccount(api.setAccountOrder(movedTo(accountIds(), id, targetId)));
