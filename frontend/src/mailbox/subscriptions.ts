import { api, listen } from '../bridge';
import { ignoreFailure } from '../lib/errors';
import { onPageEvent } from '../lib/pageEvents';
import { showView } from '../shell/state';
import { reloadEverything } from './actions/attempt';
import { keepMarksInSight, keepSelectedPlace, openMail, reloadAccounts } from './actions/navigation';
import { endOthersPassages, followProgress } from './actions/passes';
import { reloadFolders, reloadMail, reloadReminders, reloadScheduled, reloadSenderRules } from './loading';
import { isInboxRow } from './model/mail';
import { useMailbox, type MailboxState } from './state';

function keepTitle() {
  let shown = '';
  useMailbox.subscribe(({ rows }, previous) => {
    if (rows === previous.rows) return;
    const unseen = rows.filter((row) => !row.seen && isInboxRow(row)).length;
    const title = unseen > 0 ? `Plivet (${unseen})` : 'Plivet';
    if (title !== shown) api.setTitle((shown = title)).catch(ignoreFailure);
  });
}

const reloadSettings = () => Promise.all([reloadFolders(), reloadSenderRules(), reloadScheduled(), reloadReminders()]);

/** Calls `then` once, just after the first list of mail, or the screen that asks for an account, has drawn. */
export function afterFirstList(then: () => void) {
  const drawn = ({ accounts, loaded }: MailboxState) => accounts?.length === 0 || loaded;
  const unsubscribe = useMailbox.subscribe((state) => {
    if (!drawn(state)) return;
    unsubscribe();
    // A frame's callbacks run before it is painted, and a timer set there after it.
    requestAnimationFrame(() => setTimeout(then));
  });
}

/** Loads the mailbox and keeps it up to date for as long as the page lives. */
export function startMailbox() {
  keepTitle();
  keepMarksInSight();
  keepSelectedPlace();
  // Removing an account gives up its scheduled sends.
  onPageEvent('plivet:accounts-changed', (signedIn) => Promise.all([reloadAccounts(signedIn), reloadScheduled()]));
  onPageEvent('plivet:mailbox-changed', () => Promise.all([reloadSettings(), reloadEverything()]));
  listen('inbox-updated', () => {
    endOthersPassages();
    return Promise.all([reloadMail(), reloadReminders()]);
  });
  listen('mail-filed', reloadEverything);
  listen('sync-progress', followProgress);
  api.onScheduledChanged(reloadScheduled);
  listen('open-mail', ({ account_id, uid }) => {
    showView('inbox');
    void openMail(account_id, uid);
  });
  void reloadAccounts();
  void reloadSettings();
}
