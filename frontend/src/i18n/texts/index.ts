import { shell } from './shell';

/** Every text of the interface. Each area keeps its own in one file, French and English side by side. */
export const texts = {
  ...shell,
};
