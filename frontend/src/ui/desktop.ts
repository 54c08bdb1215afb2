import { api } from '../bridge';
import { errorText } from '../lib/errors';
import { notify } from './toasts';

const notifyFailure = (failure: unknown) => notify(errorText(failure));

/** Opens a web or mail address in the user's own program. */
export const openLink = (address: string) => api.openLink(address).catch(notifyFailure);

export const copyText = (text: string, onCopied: () => void) =>
  navigator.clipboard.writeText(text).then(onCopied, notifyFailure);
