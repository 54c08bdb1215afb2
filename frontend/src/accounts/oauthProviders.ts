import { useEffect, useState } from 'react';
import { api, type OAuthProvider } from '../bridge';
import { host, type Host } from '../bridge/host';
import { ignoreFailure } from '../lib/errors';

// The build decides which sign-ins it has, so the answer holds for the whole run: asked once, every screen
// that opens later draws its buttons as they are from its first frame. It is kept for each native side, as a
// stand-in may take the place of the first.
const askedProviders = new WeakMap<Host, Promise<OAuthProvider[]>>();
const knownProviders = new WeakMap<Host, OAuthProvider[]>();

/** Asks which sign-ins the build has, once: the page asks early, so that no screen waits for the answer. */
export function askOAuthProviders() {
  const native = host();
  let asked = askedProviders.get(native);
  if (!asked) {
    asked = api.oauthProviders();
    askedProviders.set(native, asked);
    asked.then(
      (providers) => knownProviders.set(native, providers),
      () => askedProviders.delete(native),
    );
  }
  return asked;
}

/** The providers this build can sign in with, or undefined while that is not known yet. */
export function useOAuthProviders() {
  const [providers, setProviders] = useState(() => knownProviders.get(host()));
  useEffect(() => {
    if (providers) return;
    let mounted = true;
    askOAuthProviders().then((known) => mounted && setProviders(known), ignoreFailure);
    return () => void (mounted = false);
  }, [providers]);
  return providers;
}
