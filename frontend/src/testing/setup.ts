import { beforeAll } from 'vitest';
import { fetchSoonWanted } from '../ui/onDemand';

// jsdom lays nothing out, so nothing it shows ever changes size.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

// As in the window once the first list has drawn.
beforeAll(fetchSoonWanted);
