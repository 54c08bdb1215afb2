export { App } from './app';
export { Drive } from './drive';
export { Machine } from './machine';
export { alice, bob, MailServer } from './mail';
export { Element, Key, Page, type Query } from './page';
export { binary, Program } from './program';
export { Services } from './services';
export { test } from './test';
export { until } from './wait';
