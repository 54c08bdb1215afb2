/** What the native window puts on `window` before any script runs. `invoke` rejects with a sentence for the user. */
export interface Host {
  invoke(command: string, args?: object): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __PLIVET__?: Host;
  }
}

export const insideHost = () => window.__PLIVET__ !== undefined;

const loadDemo = () => import('./demo').then((module) => module.demoHost);

/** Stands in for the native side in a plain browser. Its data is only fetched there. */
const lazyDemoHost: Host = {
  invoke: async (command, args) => (await loadDemo()).invoke(command, args),
  listen(event, handler) {
    const subscription = loadDemo().then((demo) => demo.listen(event, handler));
    return () => void subscription.then((stop) => stop());
  },
};

export const host = (): Host => window.__PLIVET__ ?? lazyDemoHost;
