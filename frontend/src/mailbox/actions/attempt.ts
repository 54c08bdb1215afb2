import { withEdit, type Edit, type RowList } from '../edits';
import { showError } from '../failures';
import { reloadMail } from '../loading';
import { reloadRemoteView } from '../remoteViews';

export async function reloadEverything() {
  void reloadRemoteView();
  await reloadMail();
}

/** Shows the edit at once, then runs the command. A failure is shown, the rows are read again, and the answer is null. */
export async function attempt<T>(
  edit: Edit,
  command: () => Promise<T>,
  lists?: readonly RowList[],
): Promise<{ answer: T } | null> {
  try {
    return { answer: await withEdit(edit, command, lists) };
  } catch (error) {
    showError(error);
    void reloadEverything();
    return null;
  }
}
