/** The mail that the user wants to talk to the assistant about. */
export interface AssistantTarget {
  account_id: string;
  uid: number;
  folder: string;
  subject: string;
  from: string;
  from_email: string;
}

interface PageEvents {
  'plivet:mailbox-changed': [];
  'plivet:accounts-changed': [];
  'plivet:ask-assistant': [target: AssistantTarget];
}

/** Tells the other screens. */
export function announce<Name extends keyof PageEvents>(name: Name, ...[detail]: PageEvents[Name]) {
  window.dispatchEvent(new CustomEvent(name, { detail }));
}

/** Subscribes until the returned function is called. */
export function onPageEvent<Name extends keyof PageEvents>(name: Name, handler: (detail: PageEvents[Name][0]) => void) {
  const listener = (event: Event) => handler((event as CustomEvent).detail);
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}
