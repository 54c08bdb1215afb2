import { createRoot } from 'react-dom/client';
// First, so that the screens' style sheets come after the shared ones.
import './ui';
import { startMailbox } from './mailbox/subscriptions';
import { AppShell } from './shell/AppShell';
import { tameBrowser } from './shell/pageHandlers';

document.documentElement.dataset.theme = 'light';
tameBrowser();
// The mail is asked for before anything is drawn, which takes as long as the native side takes to answer.
startMailbox();
createRoot(document.getElementById('root')!).render(<AppShell />);
