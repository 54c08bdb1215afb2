interface Window {
  __PLIVET__?: {
    invoke(command: string, args?: object): Promise<unknown>;
    listen(event: string, handler: (payload: unknown) => void): () => void;
  };
}
