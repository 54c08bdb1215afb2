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
  /** With the account just signed in, when the change is a sign-in. */
  'plivet:accounts-changed': [signedIn?: string];
  'plivet:ask-assistant': [target: AssistantTarget];
}

/** Tells the other screens. */
export function announce<Name extends keyof PageEvents>(name: Name, ...[detail]: PageEvents[Name]) {
  window.dispatchEvent(new CustomEvent(name, { detail }));
}

/** Subscribes until the returned function is called. */
export function onPageEvent<Name extends keyof PageEvents>(name: Name, handler: (detail: PageEvents[Name][0]) => void) {
  // An event announced without a detail carries null.
  const listener = (event: Event) => handler((event as CustomEvent).detail ?? undefined);
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}
