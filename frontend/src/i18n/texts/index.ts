import { accounts } from './accounts';
import { agents } from './agents';
import { ai } from './ai';
import { assistant } from './assistant';
import { compose } from './compose';
import { folders } from './folders';
import { guide } from './guide';
import { mailActions } from './mailActions';
import { mailbox } from './mailbox';
import { messaging } from './messaging';
import { reader } from './reader';
import { rules } from './rules';
import { schedule } from './schedule';
import { shell } from './shell';
import { signature } from './signature';

/** Every text of the interface. Each area keeps its own in one file, French and English side by side. */
export const texts = {
  ...accounts,
  ...agents,
  ...ai,
  ...assistant,
  ...compose,
  ...folders,
  ...guide,
  ...mailActions,
  ...mailbox,
  ...messaging,
  ...reader,
  ...rules,
  ...schedule,
  ...shell,
  ...signature,
};
