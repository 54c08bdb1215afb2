import { Drive } from '../harness/drive';
import { Machine } from '../harness/machine';
import { alice, MailServer } from '../harness/mail';
import { ScriptedModel, type ModelRequest } from '../harness/model';
import { Services } from '../harness/services';
import { demoMails } from './mails';

const SIGNATURE = '<b>Alice Verne</b><br><span style="color:#5b6577">Ébéniste · Atelier Verne</span>';

function draftReply({ user }: ModelRequest) {
  const firstName = /^From: (\p{L}+)/mu.exec(user)?.[1] ?? '';
  return `Bonjour ${firstName},\n\nMerci pour votre message. Je regarde cela à l'atelier et je reviens vers vous d'ici ce soir.\n\nBien à vous,`;
}

function scriptModel(model: ScriptedModel) {
  const opinions = demoMails.flatMap(({ subject, category, importance, summary, needs_reply = false }) =>
    category ? [{ subject, category, importance, summary, needs_reply }] : [],
  );
  // The subject of a reply holds that of the mail before it, so the newest is tried first.
  model.sorts([...opinions.reverse(), { subject: '', category: 'other' }]);
  model.answers('label', { results: [] });
  model.answers('reply', draftReply);
  model.answers('other', 'Cette démonstration remplace le modèle par un script, qui ne sait que trier et rédiger.');
}

/** A throw-away profile whose inbox is sorted, with its mail server and the scripted stand-in for the model. */
export async function startDemo() {
  const [machine, mail, services] = await Promise.all([Machine.start(), MailServer.start(), Services.start()]);
  scriptModel(new ScriptedModel(services));
  await mail.run(['CREATE Clients', 'CREATE Fournisseurs']);
  await mail.deliver(demoMails.toSorted((a, b) => a.date!.getTime() - b.date!.getTime()));

  const drive = await Drive.signedIn(machine, mail, { services });
  await drive.invoke('rename_account', { id: alice, label: 'Atelier Verne' });
  await drive.invoke('set_sender_name', { accountId: alice, name: 'Alice Verne' });
  await drive.invoke('set_signature', { accountId: alice, html: SIGNATURE, newMail: true, replies: true });
  await drive.sortInbox();
  await drive.close();

  async function stop() {
    services.stop();
    await Promise.all([machine.stop(), mail.stop()]);
  }
  return { machine, mail, services, stop };
}
