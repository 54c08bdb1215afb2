import { keepOpenMailsNow } from './newMail';
import { keepHeldRepliesNow, saveRepliesNow } from './useReply';
import { sendCountdownsNow } from './useUndoSend';

/**
 * Before the process ends, at a quit or an update's install: the mails still in their countdown leave, and what is
 * still being written is kept, replies as they stand, in the store or, for a mail outside the inbox, in Drafts,
 * and new mails in Drafts. Answers what would be lost, if anything: a mail that could not leave, or one being
 * written that could not be kept, each staying in its composer with the reason.
 */
export async function finishWritingNow(): Promise<'unsent' | 'unkept' | null> {
  const [sent, saved] = await Promise.all([sendCountdownsNow(), saveRepliesNow()]);
  // A mail that could not leave stays in its composer, where the user sees why.
  if (!sent) return 'unsent';
  if (!saved) return 'unkept';
  const kept = (await Promise.all([keepOpenMailsNow(), keepHeldRepliesNow()])).every(Boolean);
  return kept ? null : 'unkept';
}
