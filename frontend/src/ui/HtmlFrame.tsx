import { useEffect, useRef, useState, type RefObject } from 'react';
import { useInterval } from './hooks';

const FOCUS_CHECK_MS = 250;

interface Props {
  title: string;
  /** A whole document, with its own content policy. */
  html: string;
  maxHeight?: number;
  /** Lets a click on a link reach the window as a request for a new one. Scripts never run either way. */
  links?: boolean;
  ref?: RefObject<HTMLIFrameElement | null>;
}

/** Keys pressed in a scriptless frame never reach the page: it only keeps the focus while the user needs it there. */
function releaseFocus(frame: HTMLIFrameElement | null) {
  const content = frame?.contentDocument;
  if (!content || document.activeElement !== frame) return;
  if (content.querySelector(':active, a:focus-visible') || content.getSelection()?.type === 'Range') return;
  frame.blur();
  window.focus();
}

/** Shows HTML that is not ours in a sandboxed frame as tall as its content. */
export function HtmlFrame({ title, html, maxHeight, links, ref }: Props) {
  const ownFrame = useRef<HTMLIFrameElement>(null);
  const frame = ref ?? ownFrame;
  const [height, setHeight] = useState(0);

  useInterval(() => releaseFocus(frame.current), links ? FOCUS_CHECK_MS : null);

  function measure() {
    const { contentDocument, clientWidth } = frame.current ?? {};
    if (!contentDocument?.body || !clientWidth) return;
    const { body, documentElement } = contentDocument;
    const scrollbar = Math.max(body.scrollWidth, documentElement.scrollWidth) > clientWidth ? 16 : 0;
    setHeight(
      Math.ceil(Math.max(body.getBoundingClientRect().bottom + documentElement.scrollTop, body.offsetHeight)) +
        scrollbar,
    );
  }

  // Only a new width measures again: content sized by the frame's own height would grow without end.
  useEffect(() => {
    let width = 0;
    const observer = new ResizeObserver(([entry]) => {
      if (entry!.contentRect.width !== width) requestAnimationFrame(measure);
      width = entry!.contentRect.width;
    });
    observer.observe(frame.current!);
    return () => observer.disconnect();
  }, []);

  // The frame's load event waits for its images, whose own events WebKit does not deliver here.
  return (
    <iframe
      ref={frame}
      className="pv-frame"
      title={title}
      sandbox={links ? 'allow-same-origin allow-popups' : 'allow-same-origin'}
      // Without links, nothing in it can be used, and the keys of what holds it would not work there.
      tabIndex={links ? undefined : -1}
      srcDoc={html}
      style={{ height, maxHeight }}
      onLoad={measure}
    />
  );
}
