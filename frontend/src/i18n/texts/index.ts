import { accounts } from './accounts';
import { ai } from './ai';
import { compose } from './compose';
import { folders } from './folders';
import { mailActions } from './mailActions';
import { mailbox } from './mailbox';
import { reader } from './reader';
import { shell } from './shell';
import { signature } from './signature';

/** Every text of the interface. Each area keeps its own in one file, French and English side by side. */
export const texts = {
  ...accounts,
  ...ai,
  ...compose,
  ...folders,
  ...mailActions,
  ...mailbox,
  ...reader,
  ...shell,
  ...signature,
};
