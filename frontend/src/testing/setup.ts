import { configure } from '@testing-library/react';
import { beforeAll } from 'vitest';
import { fetchSoonWanted } from '../ui/onDemand';

// jsdom lays nothing out, so nothing it shows ever changes size.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

// jsdom computes no style for ::before and ::after: it answers with the element's own, which holds no generated
// content, and writes a notice at each call. The windows of frames, where mails show, answer the same without
// the notice, from the moment a test reaches into one.
const quietWindows = new WeakSet<Window>();

function answerPseudoElementsQuietly(view: Window) {
  if (quietWindows.has(view)) return;
  quietWindows.add(view);
  const styleOf = view.getComputedStyle.bind(view);
  view.getComputedStyle = (element) => styleOf(element);
}

const frameWindow = Object.getOwnPropertyDescriptor(HTMLIFrameElement.prototype, 'contentWindow')!.get!;
for (const key of ['contentWindow', 'contentDocument'] as const) {
  const read = Object.getOwnPropertyDescriptor(HTMLIFrameElement.prototype, key)!.get!;
  Object.defineProperty(HTMLIFrameElement.prototype, key, {
    configurable: true,
    get(this: HTMLIFrameElement) {
      const view: Window | null = frameWindow.call(this);
      if (view) answerPseudoElementsQuietly(view);
      return read.call(this);
    },
  });
}

// A busy machine can take more than the default second to draw what a test waits for, which is then no fault.
configure({ asyncUtilTimeout: 5000 });

// As in the window once the first list has drawn.
beforeAll(fetchSoonWanted);
