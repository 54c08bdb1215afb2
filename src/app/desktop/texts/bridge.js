// Gives the page `window.__PLIVET__`. The token stays in this closure, where no frame can read it.
(token) => {
  const native = window.webkit.messageHandlers.native;

  const read = async (reply) =>
    reply.startsWith('/') ? (await fetch(reply, { cache: 'no-store' })).json() : JSON.parse(reply);

  // A short answer must not overtake a long one that is still being fetched.
  let earlier = Promise.resolve();
  function inOrder(reply) {
    const answer = earlier.then(() => read(reply));
    earlier = Promise.allSettled([answer]).then(() => {});
    return answer;
  }

  async function invoke(command, args = {}) {
    try {
      return await inOrder(await native.postMessage(`${token}\n${command}\n${JSON.stringify(args)}`));
    } catch (error) {
      throw error.message;
    }
  }

  function listen(event, handler) {
    const listener = ({ detail }) => handler(detail);
    addEventListener(`native:${event}`, listener);
    return () => removeEventListener(`native:${event}`, listener);
  }

  Object.defineProperty(window, '__PLIVET__', { value: Object.freeze({ invoke, listen }) });

  // A link of the page itself that would open a new window goes to the default program.
  addEventListener('click', (click) => {
    if (click.defaultPrevented || click.button !== 0 || click.metaKey || click.altKey) return;
    const link = click.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!link || !(link.target === '_blank' || click.ctrlKey || click.shiftKey)) return;
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(link.protocol)) return;
    click.preventDefault();
    invoke('shell:open_url', { url: link.href });
  });
}
